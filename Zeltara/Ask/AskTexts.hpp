#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/agent/ChatStep.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt {
struct Settings;
}

namespace zeltara::ask {

// The questions the starting screen offers, always all of them, in this order.
extern const std::array<std::string_view, 8> suggestions;

// The symbol shown beside a tool step.
std::string_view toolSymbol(std::string_view tool);

// The label of an answer's steps: the last step's summary while it is being written and has
// no text yet, else "Looked up N thing(s)".
std::string stepsLabel(const std::vector<zelt::ChatStep>& steps, bool busy, bool hasText);

// A citation chip's tooltip.
std::string chipToolTip(const std::optional<std::int64_t>& page);

// The text of an answer cut short by leaving its conversation or quitting: what had streamed,
// then a line saying it was cut off; "Stopped." when nothing had.
std::string cutShortAnswer(std::string_view streamed);

// The text of an answer the user stopped: what had streamed, then a line saying that it was
// stopped there, so that read again later it does not pass for a whole answer; "Stopped." when
// nothing had.
std::string stoppedAnswer(std::string_view streamed);

// The text of an answer that failed after part of it had streamed: that part, kept, then a
// line saying it was cut off and why (`failure`, shown as plain text on one line).
std::string cutOffByFailure(std::string_view streamed, std::string_view failure);

// The title a conversation gets from its first question: `limit` characters, with "…" when
// `ellipsis` and the question is longer.
std::string titleFromQuestion(std::string_view question, std::size_t limit, bool ellipsis);

// The file name proposed for an exported conversation: the title, each "/" a "-", made safe for
// common file systems, at most 60 characters, and ".md".
std::string exportFileName(std::string_view title);

// "yesterday", "3 days ago", "last week": an instant relative to now in words.
std::string relativeDate(zelt::Instant then, zelt::Instant now);

// A saved conversation's second line: when it changed, " · ", and its message count.
std::string historySubtitle(zelt::Instant updatedAt, std::int64_t messageCount, zelt::Instant now);

// The history's line for saved conversations that could not be read: `unreadable` files, or
// a folder that did not list (the count is then unknown); none when nothing is missing.
std::optional<std::string> historyProblem(std::size_t unreadable, bool folderFailed);

// The composer's placeholder.
std::string composerPlaceholder(bool voiceOn);

// The starting screen's line under the voice button.
std::string modelsCaption(const zelt::Settings& settings);

// The voice button's help text.
std::string voiceHelp(const zelt::Settings& settings);

// Whether the voice error bar offers the sound settings.
bool mentionsMicrophone(std::string_view error);

}  // namespace zeltara::ask

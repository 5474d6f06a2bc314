#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltara::ask {

// One stretch of an answer's text with its inline style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool code = false;
    std::optional<std::string> link;  // the target as written

    bool operator==(const TextRun&) const = default;
};

// Lines that begin (after spaces) with "- " or "* " become bullets: four spaces per two leading
// spaces, "•" and two spaces, then the rest; other lines stay as they are.
std::string bulletLines(std::string_view text);

// The inline Markdown of an answer: **bold**, __bold__, *italic*, _italic_, `code`, [label](target)
// and backslash escapes. Blocks (headings, lists, tables) are not interpreted and line breaks
// stay. Unmatched marks are text. Answers are model output: nesting is bounded and the work is
// linear in the text for any input.
std::vector<TextRun> inlineMarkdown(std::string_view text);

// Both steps, as an answer is shown.
std::vector<TextRun> answerRuns(std::string_view text);

// Every ASCII punctuation character of `text` escaped with a backslash, as CommonMark allows,
// so that no mark in it is read as Markdown (here or by another reader of an export).
std::string markdownEscaped(std::string_view text);

}  // namespace zeltara::ask

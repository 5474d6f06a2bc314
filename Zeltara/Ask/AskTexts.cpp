/*
 * Composes the wording of the Ask screens from plain values: labels, captions, notes added to
 * unfinished answers, titles, file names and relative dates. No function keeps anything between
 * calls, and the current time is passed in rather than read from a clock. The notes are written as
 * Markdown, because they become part of the answer's text and are drawn with it. Counts go through
 * counted, which joins the number to its noun.
 */
#include "Zeltara/Ask/AskTexts.hpp"

#include <chrono>
#include <cmath>

#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "Zeltara/Ask/InlineMarkdown.hpp"

namespace zeltara::ask {

// The size is part of the type: removing a question without lowering the 8 leaves an empty entry
// at the end, and adding one without raising it does not compile.
const std::array<std::string_view, 8> suggestions = {
    "How has my LDL cholesterol changed over the years? Show a chart.",
    "List every medication I've been prescribed, with dates and doses.",
    "What did my most recent imaging show, and what was recommended?",
    "Summarize my history with my main ongoing condition, from diagnosis to now.",
    "Which lab results have been flagged high or low in the last 5 years?",
    "Chart my weight against my resting heart rate over the last two years.",
    "What questions should I ask at my next check-up, based on my records?",
    "What changed since my last doctor's visit?",
};

// Names are compared exactly, and a tool without an entry gets the wrench, so a new tool shows a
// symbol before it is listed here.
std::string_view toolSymbol(std::string_view tool) {
    if (tool == "sql_query") return "tablecells";
    if (tool == "search_records") return "magnifyingglass";
    if (tool == "read_pages") return "doc.text.magnifyingglass";
    if (tool == "make_chart") return "chart.xyaxis.line";
    return "wrench";
}

std::string stepsLabel(const std::vector<zelt::ChatStep>& steps, bool busy, bool hasText) {
    // The check for an empty list also guards back(), which must not be called on an empty vector.
    // With three steps and some text already streamed, the label is "Looked up 3 things" even
    // while the answer is still being written.
    if (busy && !hasText && !steps.empty()) return steps.back().summary;
    const std::size_t count = steps.size();
    return "Looked up " + zelt::text::counted(std::int64_t(count), "thing");
}

std::string chipToolTip(const std::optional<std::int64_t>& page) {
    std::string text = "Open the cited document";
    if (page) text += " at page " + zelt::numbers::integer(*page);
    return text;
}

std::string cutShortAnswer(std::string_view streamed) {
    if (streamed.empty()) return "Stopped.";
    // The blank line makes the note a paragraph of its own; without it Markdown would join the
    // note to the answer's last line.
    return std::string(streamed) + "\n\n*Stopped: the answer was cut off here.*";
}

std::string stoppedAnswer(std::string_view streamed) {
    if (streamed.empty()) return "Stopped.";
    return std::string(streamed) + "\n\n*You stopped the answer here.*";
}

std::string cutOffByFailure(std::string_view streamed, std::string_view failure) {
    // The note is Markdown like the answer, in italics on one line: the failure's own text must
    // not be read as Markdown, and its line breaks would end the italics.
    std::string line;
    // A blank is only remembered here and written when another character follows, so runs shrink
    // to one space and none is left at either end: " timed \n out " becomes "timed out". The bytes
    // compared are ASCII, so UTF-8 characters pass through whole.
    bool space = false;
    for (const char c : failure) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            space = !line.empty();
            continue;
        }
        if (space) line += ' ';
        space = false;
        line += c;
    }
    std::string why = markdownEscaped(line);
    // A full stop is added only where the reason does not already end in one or in an ellipsis.
    if (!why.empty() && !why.ends_with('.') && !why.ends_with("\u2026")) why += '.';
    return std::string(streamed) + "\n\n*The answer was cut off here. " + why + "*";
}

std::string titleFromQuestion(std::string_view question, std::size_t limit, bool ellipsis) {
    // Length is counted in graphemes, so an accented letter or emoji made of several code points
    // is never split. The ellipsis comes on top of the limit: with a limit of 40, a question of 41
    // gives 40 characters and "…".
    if (zelt::text::graphemeCount(question) <= limit) return std::string(question);
    std::string title = zelt::text::graphemePrefix(question, limit);
    if (ellipsis) title += "\u2026";
    return title;
}

std::string exportFileName(std::string_view title) {
    std::string name(title);
    for (char& c : name) {
        if (c == '/') c = '-';
    }
    // The file may go to a USB stick or a shared drive: no "?" or ":" that their file systems
    // refuse, no blanks at the ends.
    std::string safe = zelt::MailImport::fileSafe(name, 60);
    while (zelt::text::contains(safe, "  ")) safe = zelt::text::replaceAll(safe, "  ", " ");
    // The extension is added after the limit of 60 has been applied, so shortening cannot cut it
    // off.
    return safe + ".md";
}

// Under a day the elapsed time counts, beyond that the calendar does. The direction comes from the
// sign of the seconds alone, and the rest works with magnitudes.
std::string relativeDate(zelt::Instant then, zelt::Instant now) {
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(now - then).count();
    const bool future = seconds < 0;
    const std::int64_t span = future ? -seconds : seconds;
    // A count of one gets its own phrase, such as "yesterday"; minutes and hours use plain instead
    // and read "1 hour ago".
    const auto phrase = [future](std::int64_t count, const char* unit, const char* last, const char* next) -> std::string {
        if (count == 1) return future ? next : last;
        const std::string amount = zelt::text::counted(count, unit);
        return future ? "in " + amount : amount + " ago";
    };
    const auto plain = [future](std::int64_t count, const char* unit) -> std::string {
        const std::string amount = zelt::text::counted(count, unit);
        return future ? "in " + amount : amount + " ago";
    };
    if (span < 60) return "now";
    if (span < 3600) return plain(span / 60, "minute");
    if (span < 86400) return plain(span / 3600, "hour");
    // Days and longer count calendar days, so that "yesterday" is yesterday.
    const auto dayOf = [](zelt::Instant instant) {
        return zelt::calendar::startOfDay(time_point_cast<microseconds>(instant));
    };
    // A clock change can make a day 23 or 25 hours long, and rounding still yields whole days:
    // 82800 / 86400 is 0.96 and becomes 1.
    const auto days = std::int64_t(std::llround(duration<double>(dayOf(now) - dayOf(then)).count() / 86400.0));
    const std::int64_t dayCount = days < 0 ? -days : days;
    // A span of 24 hours can still fall within one calendar day when that day has 25 hours, so it
    // is told in hours.
    if (dayCount == 0) return plain(span / 3600, "hour");
    if (dayCount < 7) return phrase(dayCount, "day", "yesterday", "tomorrow");
    // Each range starts at its own divisor, so the whole-number division never gives 0. It rounds
    // down: 13 days are "last week", 29 are "4 weeks ago", and 729 are "last year".
    if (dayCount < 30) return phrase(dayCount / 7, "week", "last week", "next week");
    if (dayCount < 365) return phrase(dayCount / 30, "month", "last month", "next month");
    return phrase(dayCount / 365, "year", "last year", "next year");
}

std::string historySubtitle(zelt::Instant updatedAt, std::int64_t messageCount, zelt::Instant now) {
    return relativeDate(updatedAt, now) + " \u00B7 " + zelt::text::counted(messageCount, "message");
}

std::optional<std::string> historyProblem(std::size_t unreadable, bool folderFailed) {
    // A folder failure is tested first and hides any count passed with it.
    if (folderFailed) return "The saved conversations could not be listed. The log says why.";
    if (unreadable == 0) return std::nullopt;
    const std::string count = zelt::text::counted(std::int64_t(unreadable), "saved conversation");
    return count + " could not be read. The log names the files.";
}

std::string composerPlaceholder(bool voiceOn) {
    return voiceOn ? "Type instead of speaking\u2026"
                   : "Ask about your records \u2014 e.g. \u201Chow has my cholesterol changed?\u201D";
}

std::string modelsCaption(const zelt::Settings& settings) {
    if (!settings.hasAPIKey()) return "Add your OpenAI API key in Settings (Ctrl+,) to start.";
    return "Typed: " + settings.chatModel + " \u00B7 Voice: " + settings.realtimeModel +
           " \u00B7 sent with your own OpenAI key, not stored at OpenAI (store: false)";
}

std::string voiceHelp(const zelt::Settings& settings) {
    return "Talk to your records (voice conversation with " + settings.realtimeModel + ")";
}

// The search respects case, so an error text must contain the word in lower case for the sound
// settings to be offered.
bool mentionsMicrophone(std::string_view error) { return error.find("microphone") != std::string_view::npos; }

}  // namespace zeltara::ask

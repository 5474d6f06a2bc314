/*
 * Pins the exact wording of the Ask screen's small texts: titles, export names, step labels,
 * relative dates, tooltips and the caption naming the models. The functions are called directly
 * with literal input, so a change of wording fails here. The note of a cut-off answer passes
 * through two functions: cutOffByFailure writes it as Markdown and answerRuns turns that into
 * styled runs, so the tests cover the way there and back.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ZeltCore/store/Settings.hpp"
#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Ask/InlineMarkdown.hpp"

namespace zeltara::ask {
namespace {

TEST(AskTexts, TitlesCountCharactersAsTheUserSeesThem) {
    const std::string seventy(70, 'a');
    EXPECT_EQ(titleFromQuestion(seventy, 70, true), seventy);
    // The limit counts the text kept, not the ellipsis: 91 characters become 70 plus the mark.
    // With the flag false, 71 become 70 and nothing is added.
    EXPECT_EQ(titleFromQuestion(seventy + std::string(21, 'b'), 70, true), seventy + "\u2026");
    EXPECT_EQ(titleFromQuestion(seventy + "b", 70, false), seventy);
    std::string family;
    // One family is five code points, or 18 bytes of UTF-8, joined into a single visible
    // character. The 70 of them make 350 code points, yet fit the limit uncut.
    for (int i = 0; i < 70; ++i) family += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    EXPECT_EQ(titleFromQuestion(family, 70, true), family);
}

// The failure's own text in the note of an answer cut off is shown as written, whatever marks
// it holds: it is the service's or the network's, not Markdown.
TEST(AskTexts, TheNoteOfAnAnswerCutOffShowsTheFailureAsWritten) {
    const std::vector<TextRun> runs =
        answerRuns(cutOffByFailure("Half", "Unexpected OpenAI response: a *b* _c_ `d` [e](f) \\g"));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (TextRun{"Half\n\n"}));
    EXPECT_EQ(runs[1], (TextRun{"The answer was cut off here. Unexpected OpenAI response: a *b* _c_ `d` [e](f) \\g.",
                                false, true}));
    // A failure that already ends in an ellipsis gets no full stop, while one ending in a letter,
    // as above, does.
    EXPECT_EQ(cutOffByFailure("Half", "Cut\u2026"), "Half\n\n*The answer was cut off here. Cut\u2026*");

    // Marks of HTML, strike-through, headings, quotes and lists, and line breaks, which would end
    // the note's italics: the note stays one line in italics, the failure's words as written.
    const std::string failure =
        "HTTP 502: <html><b>Bad gateway</b></html>\n\n# Error\n> ~~retry~~ at 10:00!\r\n- \tsee #42  ";
    // Each stretch of white space becomes one space, so "\r\n- \tsee" reads " - see", and the
    // trailing spaces go before the full stop is added.
    const std::vector<TextRun> shown = answerRuns(cutOffByFailure("Half", failure));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (TextRun{"The answer was cut off here. HTTP 502: <html><b>Bad gateway</b></html> # Error > "
                                 "~~retry~~ at 10:00! - see #42.",
                                 false, true}));
    EXPECT_EQ(cutOffByFailure("Half", "a <b>\n\n# c"), "Half\n\n*The answer was cut off here. a \\<b\\> \\# c.*");
}

TEST(AskTexts, ExportNamesReplaceSlashesAndKeepSixtyCharacters) {
    EXPECT_EQ(exportFileName("LDL/HDL trend"), "LDL-HDL trend.md");
    // The limit of 60 applies before ".md" is added, so the whole name has 63 characters.
    EXPECT_EQ(exportFileName(std::string(80, 'x')), std::string(60, 'x') + ".md");
    EXPECT_EQ(exportFileName("What is my LDL?"), "What is my LDL.md");
    // Unlike the slash, these marks leave a space rather than a hyphen, and neighbouring spaces
    // merge: "5 mg * 2" gives "5 mg 2".
    EXPECT_EQ(exportFileName("Dose: 5 mg * 2 <am|pm> \"daily\"\\night"), "Dose 5 mg 2 am pm daily night.md");
}

TEST(AskTexts, StepsLabelFollowsTheLastStepUntilTextArrives) {
    std::vector<zelt::ChatStep> steps{zelt::ChatStep("sql_query", "Queried labs", "SELECT 1", "")};
    EXPECT_EQ(stepsLabel(steps, true, false), "Queried labs");
    // The same single step is now counted instead of named, and in the singular.
    EXPECT_EQ(stepsLabel(steps, true, true), "Looked up 1 thing");
    steps.push_back(zelt::ChatStep("read_pages", "Read page 1", "", ""));
    steps.push_back(zelt::ChatStep("other", "Other", "", ""));
    EXPECT_EQ(stepsLabel(steps, false, true), "Looked up 3 things");
    EXPECT_EQ(toolSymbol("make_chart"), "chart.xyaxis.line");
    EXPECT_EQ(toolSymbol("other"), "wrench");
}

TEST(AskTexts, RelativeDatesAndTheOtherLines) {
    using namespace std::chrono;
    // A fixed noon keeps the results independent of the real clock.
    const zelt::Instant now = sys_days(year(2026) / 11 / 20) + hours(12);
    EXPECT_EQ(relativeDate(now - seconds(20), now), "now");
    EXPECT_EQ(relativeDate(now - minutes(5), now), "5 minutes ago");
    EXPECT_EQ(relativeDate(now - hours(1), now), "1 hour ago");
    EXPECT_EQ(relativeDate(now - hours(24), now), "yesterday");
    EXPECT_EQ(relativeDate(now - days(3), now), "3 days ago");
    EXPECT_EQ(relativeDate(now - days(8), now), "last week");
    // Remainders are dropped: 70 days are two months and some days, 800 days two years and some
    // weeks.
    EXPECT_EQ(relativeDate(now - days(70), now), "2 months ago");
    EXPECT_EQ(relativeDate(now - days(800), now), "2 years ago");
    EXPECT_EQ(historySubtitle(now - days(3), 1, now), "3 days ago \u00B7 1 message");

    EXPECT_EQ(chipToolTip(std::nullopt), "Open the cited document");
    EXPECT_EQ(chipToolTip(4), "Open the cited document at page 4");
    EXPECT_TRUE(mentionsMicrophone("No microphone was found"));
    EXPECT_FALSE(mentionsMicrophone("Microphone busy"));

    zelt::Settings settings;
    settings.openaiAPIKey = std::nullopt;
    EXPECT_EQ(modelsCaption(settings), "Add your OpenAI API key in Settings (Ctrl+,) to start.");
    settings.openaiAPIKey = "sk-x";
    settings.chatModel = "chat-model";
    settings.realtimeModel = "voice-model";
    EXPECT_EQ(modelsCaption(settings),
              "Typed: chat-model \u00B7 Voice: voice-model \u00B7 sent with your own OpenAI key, not stored at OpenAI (store: false)");
}

}  // namespace
}  // namespace zeltara::ask

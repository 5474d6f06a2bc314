/*
 * Checks how answer text turns into styled runs. Small builders spell out the expected runs, a
 * table compares them with what inlineMarkdown returns, and further tests cover list bullets and
 * input that is very long or deeply nested. Runs are compared as whole lists, so plain text split
 * into two runs fails a case just as a wrong style does.
 */
#include <gtest/gtest.h>

#include <string>

#include "Zeltara/Ask/InlineMarkdown.hpp"

namespace zeltara::ask {
namespace {

// The builders fill TextRun by position: text, bold, italic, code, link target. Swapping two of
// its flags would still compile and quietly change what the tests expect.
TextRun plain(std::string text) { return {std::move(text)}; }
TextRun bold(std::string text) { return {std::move(text), true}; }
TextRun italic(std::string text) { return {std::move(text), false, true}; }
TextRun code(std::string text) { return {std::move(text), false, false, true}; }
TextRun link(std::string text, std::string target, bool isBold = false) {
    return {std::move(text), isBold, false, false, std::move(target)};
}

struct Case {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(InlineMarkdown, InlineStylesBecomeRunsAndEverythingElseStaysText) {
    // Marks style text only where they pair up: underscores inside a word, stars with spaces round
    // them and unclosed marks stay as typed. A backslash goes away before punctuation but stays
    // before a letter.
    const std::vector<Case> cases = {
        {"LDL is **2.7 mmol/L** now", {plain("LDL is "), bold("2.7 mmol/L"), plain(" now")}},
        {"__bold__ and _it_", {bold("bold"), plain(" and "), italic("it")}},
        {"*it* and `SELECT *`", {italic("it"), plain(" and "), code("SELECT *")}},
        {"[panel, 2025](zelt://doc/abc?page=1).", {link("panel, 2025", "zelt://doc/abc?page=1"), plain(".")}},
        {"[**bold label**](https://x.org)", {link("bold label", "https://x.org", true)}},
        {"snake_case_name stays", {plain("snake_case_name stays")}},
        {"2 * 3 * 4", {plain("2 * 3 * 4")}},
        {"**unclosed and *also", {plain("**unclosed and *also")}},
        {"\\*not italic\\*", {plain("*not italic*")}},
        {"any punctuation\\: \\\"q\\\" \\@ \\\\ but not \\a", {plain("any punctuation: \"q\" @ \\ but not \\a")}},
        {"# Heading\n| a | b |", {plain("# Heading\n| a | b |")}},
        {"[label](with space)", {plain("[label](with space)")}},
        {"<b>html</b> stays text", {plain("<b>html</b> stays text")}},
        {"line one\nline two", {plain("line one\nline two")}},
    };
    for (const Case& c : cases) EXPECT_EQ(inlineMarkdown(c.text), c.runs) << c.text;
}

TEST(InlineMarkdown, BulletsAreIndentedByTheirLeadingSpaces) {
    // The indent doubles: two leading spaces become four, and the four before "second" below
    // become eight.
    EXPECT_EQ(bulletLines("  - word"), "    \u2022  word");
    EXPECT_EQ(bulletLines("* first\n    * second"), "\u2022  first\n        \u2022  second");
    // Without a space after it, a hyphen is no bullet.
    EXPECT_EQ(bulletLines("-word"), "-word");
    EXPECT_EQ(bulletLines("# Title\n\n- a"), "# Title\n\n\u2022  a");
    EXPECT_EQ(answerRuns("- **a**"), (std::vector<TextRun>{plain("\u2022  "), bold("a")}));
}

TEST(InlineMarkdown, HostileInputIsBoundedAndKeepsItsText) {
    // Marks that never close, many thousands of them: every character survives as text.
    for (const std::string piece : {"*a ", "**a ", "_a ", "[a](b "}) {
        std::string hostile;
        while (hostile.size() < 20000) hostile += piece;
        // Only the joined text is compared, since how the parser splits such input into runs does
        // not matter here.
        std::string joined;
        for (const TextRun& run : inlineMarkdown(hostile)) joined += run.text;
        // A plain truth check keeps a failure from printing two strings of 20,000 characters.
        EXPECT_TRUE(joined == hostile) << piece;
    }
    // Code spans pair up; the odd tick at the end stays text.
    std::string ticks;
    for (int i = 0; i < 5000; ++i) ticks += "`a";
    // There are 5001 ticks. The first 5000 close in pairs, which leaves the last "a" outside a
    // span, followed by the odd tick and "x".
    EXPECT_EQ(inlineMarkdown(ticks + "`x").back().text, "a`x");
    // Deep nesting stops at its bound and still shows the text.
    std::string nested;
    for (int i = 0; i < 200; ++i) nested += "*_";
    nested += "x";
    for (int i = 0; i < 200; ++i) nested += "_*";
    std::string shown;
    for (const TextRun& run : inlineMarkdown(nested)) shown += run.text;
    // Only the innermost text is checked; how marks beyond the bound are shown is left open.
    EXPECT_NE(shown.find('x'), std::string::npos);
}

}  // namespace
}  // namespace zeltara::ask

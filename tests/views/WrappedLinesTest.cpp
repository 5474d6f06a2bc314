/*
 * Checks how a text is broken into lines for a given font, width and number of lines. Every width
 * is measured with the same font that is passed to the wrapping, so the expected breaks follow
 * from the words and not from pixel counts. One case covers breaking at words and cutting the last
 * line, the other covers words or widths that leave no place to break.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/WrappedLines.hpp"

namespace zeltara::test {
namespace {

const QString ellipsis = QStringLiteral("\u2026");

// Widths are measured in the font, so the cases hold whatever font the machine has.
TEST(WrappedLines, WrapsAtWordsAndCutsOnlyTheLastLineAllowed) {
    const QFont font = look::font(TextStyle::body);
    const QFontMetrics metrics(font);
    // Just enough for "LDL cholesterol" with 2 pixels to spare, too little for a third word.
    const int width = metrics.horizontalAdvance(QStringLiteral("LDL cholesterol")) + 2;
    struct Case {
        const char* text;
        int maxLines;
        QStringList lines;
    };
    // Runs of spaces, tabs and line breaks count as one space and vanish at the ends. The number
    // of lines is an upper limit, and text without words gives no line at all.
    const Case cases[] = {
        {"LDL", 2, {"LDL"}},
        {"  LDL\n\tcholesterol  ", 2, {"LDL cholesterol"}},
        {"LDL cholesterol since 2021", 2, {"LDL cholesterol", "since 2021"}},
        {"LDL cholesterol since 2021", 3, {"LDL cholesterol", "since 2021"}},
        {"", 2, {}},
        {" \n ", 2, {}},
        {"LDL", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrappedLines(QString::fromUtf8(c.text), font, width, c.maxLines), c.lines) << c.text;

    // More text than lines: the lines before the last are whole, the last is cut and marked.
    const QString longer = QStringLiteral("LDL cholesterol since 2021 in the reports of three laboratories");
    // With one line allowed, the first is also the last and gets cut; with two, the first must be
    // whole.
    for (const int maxLines : {1, 2}) {
        const QStringList lines = wrappedLines(longer, font, width, maxLines);
        ASSERT_EQ(lines.size(), maxLines);
        if (maxLines == 2) {
            EXPECT_EQ(lines.front(), "LDL cholesterol");
        }
        EXPECT_TRUE(lines.back().endsWith(ellipsis)) << lines.back().toStdString();
        // Without its ellipsis the line must not end in a space: the mark follows the last kept
        // letter directly.
        EXPECT_FALSE(lines.back().chopped(1).endsWith(QLatin1Char(' '))) << lines.back().toStdString();
        // The ellipsis counts towards the width.
        EXPECT_LE(metrics.horizontalAdvance(lines.back()), width);
    }
}

TEST(WrappedLines, BreaksAWordWiderThanTheLineAndSurvivesNoRoom) {
    const QFont font = look::font(TextStyle::body);
    const QFontMetrics metrics(font);
    const QString word = QStringLiteral("Haemoglobinopathy");
    const int width = metrics.horizontalAdvance(QStringLiteral("Haemo"));
    // The word has 17 letters, so 20 lines suffice even at one letter a line and nothing needs to
    // be cut.
    const QStringList lines = wrappedLines(word, font, width, 20);
    ASSERT_GT(lines.size(), 1);
    // The pieces join up to the word again: no letter is lost and no hyphen added.
    EXPECT_EQ(lines.join(QString()), word);
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();

    // No letter fits here, so only the limit on lines is checked, and that the call returns.
    for (const int none : {0, -5}) EXPECT_LE(wrappedLines(word, font, none, 2).size(), 2);
}

}  // namespace
}  // namespace zeltara::test

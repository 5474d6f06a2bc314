/*
 * Checks a label that wraps its text to a limited number of lines and cuts it with an ellipsis.
 * One label is resized from narrow to wide, and its drawn text, its clipped state and the
 * callback's last report have to agree at both widths.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <vector>

#include "Zeltara/Views/ClampedLabel.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara::test {
namespace {

// Narrow, the text takes two lines and the second ends in "…"; wide enough, it shows whole;
// the owner hears each change.
TEST(ClampedLabel, WrapsToItsLinesAndEndsInAnEllipsisOnlyWhereTheTextGoesOn) {
    const QString text = QStringLiteral("Discharge after an uncomplicated laparoscopic appendectomy; the wound heals well "
                                        "and a follow-up visit is planned in two weeks at the surgical clinic.");
    ClampedLabel label(text, 2);
    label.setFont(look::font(TextStyle::body));
    std::vector<bool> heard;
    label.onClipped([&](bool clipped) { heard.push_back(clipped); });
    label.show();

    // The width is measured in the label's own font, so about four words fit on a line whatever
    // font the platform supplies, and two lines cannot hold the text.
    label.resize(QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("Discharge after an uncomplicated")), 40);
    QStringList lines = label.text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_TRUE(label.isClipped());
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back());
    EXPECT_TRUE(text.startsWith(lines[0])) << "the first line is whole words of the text";

    label.resize(2 * QFontMetrics(label.font()).horizontalAdvance(text), 40);
    EXPECT_FALSE(label.text().contains(QChar(0x2026))) << label.text().toStdString();
    // Joining with spaces undoes line breaks, so the comparison holds whether or not the label
    // still wraps.
    EXPECT_EQ(label.text().split(QLatin1Char('\n')).join(QLatin1Char(' ')), text);
    EXPECT_FALSE(label.isClipped());
    EXPECT_FALSE(heard.back());
    EXPECT_EQ(label.fullText(), text);
}

}  // namespace
}  // namespace zeltara::test

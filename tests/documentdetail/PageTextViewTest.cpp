// The drawn page text: prose shown verbatim as plain text, tables as grids with a semibold
// header, or a dimmed first column when they have none.

#include <gtest/gtest.h>

#include <QLabel>

#include "Zeltara/DocumentDetail/ColumnFit.hpp"
#include "Zeltara/DocumentDetail/PageTextView.hpp"

namespace zeltara {
namespace {

TEST(PageTextView, ProseStaysPlainAndTablesBecomeGrids) {
    const std::string markup = "<b>bold</b> **stars** <a href='x'>link</a>";
    PageTextView view(markup + "\n| A | B |\n|---|---|\n| 1 | 2 |\nAfter");
    const auto labels = view.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 6);
    EXPECT_EQ(labels[0]->text().toStdString(), markup);
    for (const QLabel* label : labels) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(labels[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_GT(labels[1]->font().weight(), QFont::Normal);  // header cell
    EXPECT_EQ(labels[3]->font().weight(), labels[0]->font().weight());
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("pageTable")).size(), 1);

    PageTextView headless("| a | b |\n| c | d |");
    const auto cells = headless.findChildren<QLabel*>();
    ASSERT_EQ(cells.size(), 4);
    // The first column of a table without a header is dimmed.
    EXPECT_NE(cells[0]->palette().color(QPalette::WindowText), cells[1]->palette().color(QPalette::WindowText));
    EXPECT_EQ(cells[0]->palette().color(QPalette::WindowText), cells[2]->palette().color(QPalette::WindowText));
}

// The widest columns give way first, levelled together, each no further than its longest
// word; the narrow ones keep their natural width.
TEST(ColumnFit, WidestColumnsWrapFirst) {
    struct Case {
        std::vector<int> natural, least;
        int available;
        std::vector<int> widths;
    };
    const Case cases[]{
        {{100, 40, 60}, {50, 30, 40}, 250, {100, 40, 60}},    // room for all: natural widths
        {{200, 40, 100}, {60, 30, 50}, 250, {110, 40, 100}},  // the widest alone gives way
        {{200, 40, 180}, {60, 30, 50}, 250, {105, 40, 105}},  // two wide ones level down together
        {{200, 200}, {60, 60}, 301, {151, 150}},              // a pixel left over goes to the first
        {{200, 40, 180}, {60, 30, 150}, 250, {60, 40, 150}},  // a long word keeps its column wide
        {{100, 40, 60}, {50, 30, 40}, 100, {50, 30, 40}},     // not even the words fit: least widths
        {{}, {}, 100, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitColumns(c.natural, c.least, c.available), c.widths) << c.available;
}

}  // namespace
}  // namespace zeltara

// The drawn page text: prose shown verbatim as plain text, tables as grids with a semibold
// header, or a dimmed first column when they have none.

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>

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
    EXPECT_EQ(view.findChildren<QGridLayout*>().size(), 1);

    PageTextView headless("| a | b |\n| c | d |");
    const auto cells = headless.findChildren<QLabel*>();
    ASSERT_EQ(cells.size(), 4);
    // The first column of a table without a header is dimmed.
    EXPECT_NE(cells[0]->palette().color(QPalette::WindowText), cells[1]->palette().color(QPalette::WindowText));
    EXPECT_EQ(cells[0]->palette().color(QPalette::WindowText), cells[2]->palette().color(QPalette::WindowText));
}

}  // namespace
}  // namespace zeltara

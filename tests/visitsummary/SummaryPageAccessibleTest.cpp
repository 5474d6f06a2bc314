#include <gtest/gtest.h>

#include <QAccessible>
#include <QRegularExpression>

#include <algorithm>

#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/SummaryPageLayout.hpp"
#include "Zeltara/VisitSummary/SummaryPageView.hpp"
#include "tests/visitsummary/SummaryFixtures.hpp"

namespace zeltara::visitsummary {
namespace {

// The preview as a screen reader finds it: the title and every block's heading as headings,
// each row one element that ends with its "source N", and the sources as one label.
TEST(SummaryPageAccessible, HeadingsRowsWithTheirSourcesAndTheSourcesLabel) {
    ASSERT_TRUE(loadPageFonts());
    SummaryPageView view;
    view.setPage(layoutPage(test::pageOf(test::longSummary()), a4, false, 1));
    view.show();

    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Document);
    QStringList headings;
    QStringList rows;
    for (int i = 0; i < page->childCount(); ++i) {
        QAccessibleInterface* element = page->child(i);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(page->indexOfChild(element), i);
        EXPECT_FALSE(element->rect().isEmpty()) << element->text(QAccessible::Name).toStdString();
        (element->role() == QAccessible::Heading ? headings : rows) << element->text(QAccessible::Name);
    }
    EXPECT_EQ(headings, (QStringList{"Health summary", "Medications", "Visits", "Planned", "Conditions",
                                     "Latest key results", "Imaging", "Sources"}));
    const auto withSource = std::count_if(rows.begin(), rows.end(), [](const QString& row) {
        return row.contains(QRegularExpression(QStringLiteral(", source \\d+$")));
    });
    EXPECT_GT(withSource, 10);
    const auto sources = std::find_if(rows.begin(), rows.end(), [](const QString& row) { return row.startsWith("Sources: "); });
    ASSERT_NE(sources, rows.end());
    EXPECT_TRUE(sources->startsWith(QStringLiteral("Sources: 1, Document "))) << sources->toStdString();

    // An element is found where it is drawn.
    QAccessibleInterface* first = page->child(0);
    const QPoint centre = first->rect().center();
    EXPECT_EQ(page->childAt(centre.x(), centre.y()), first);
}

}  // namespace
}  // namespace zeltara::visitsummary

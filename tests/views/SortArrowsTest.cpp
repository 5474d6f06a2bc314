/*
 * Sorts a two-column header in both directions and follows the order into the style option, where
 * arrowFor turns it into an arrow or into none. pointAtOrder runs once, before the first order is
 * set, and must hold for both.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>

#include "Zeltara/Views/SortArrows.hpp"

namespace zeltara::sortarrows {
namespace {

// The header's own hand-over to its style, which the arrow rule reads.
struct OpenHeader : QHeaderView {
    OpenHeader() : QHeaderView(Qt::Horizontal) {}
    QStyleOptionHeader optionOf(int section) const {
        QStyleOptionHeader option;
        // The general option is filled first; the second call adds what depends on the section,
        // the sort indicator included.
        initStyleOption(&option);
        initStyleOptionForIndex(&option, section);
        return option;
    }
};

TEST(SortArrows, TheArrowPointsUpWhileAscendingAndDownWhileDescending) {
    QStandardItemModel model(3, 2);
    OpenHeader header;
    header.setModel(&model);
    header.setSortIndicatorShown(true);
    pointAtOrder(header);
    for (const auto& [order, arrow] : {std::pair{Qt::AscendingOrder, Qt::UpArrow}, {Qt::DescendingOrder, Qt::DownArrow}}) {
        header.setSortIndicator(1, order);
        EXPECT_EQ(arrowFor(header.optionOf(1).sortIndicator), arrow) << order;
        EXPECT_EQ(arrowFor(header.optionOf(0).sortIndicator), std::nullopt) << "only the sorted column has one";
    }
}

}  // namespace
}  // namespace zeltara::sortarrows

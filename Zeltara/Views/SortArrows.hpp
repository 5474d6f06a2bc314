#pragma once

// A table header whose sort arrow points the way its rows are sorted: up while ascending, down
// while descending. The header view hands the style the order inverted (ascending arrives as
// "sort down"), and Fusion on Linux draws what it is handed, so a newest-first table showed an
// arrow pointing up.

#include <QStyleOptionHeader>

#include <optional>

class QHeaderView;

namespace zeltara::sortarrows {

// The arrow for the indicator a header view passes to its style; nothing when it is unsorted.
std::optional<Qt::ArrowType> arrowFor(QStyleOptionHeader::SortIndicator indicator);

// Draws `header`'s sort arrow by that rule from now on; the header keeps its other looks.
void pointAtOrder(QHeaderView& header);

}  // namespace zeltara::sortarrows

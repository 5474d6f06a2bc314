/*
 * Breaks measured children into rows greedily, in one pass and in their given order. Finished rows
 * carry their own top, height and width, from which sizeThatFits derives the total without
 * measuring again.
 */
#include "Zeltara/Views/FlowArrangement.hpp"

#include <algorithm>

namespace zeltara::flow {

std::vector<Row> arrange(std::size_t count, const Measure& measure, std::optional<double> width, double spacing,
                         double lineSpacing) {
    std::vector<Row> rows;
    Row current;
    double x = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Size size = measure(i, std::nullopt);
        if (width) {
            // A child wider than the line is narrowed to it and takes the height it needs there.
            const Size narrowed = measure(i, std::min(*width, size.width));
            size = {std::min(*width, narrowed.width), narrowed.height};
        }
        double left = 0;
        if (!current.items.empty()) {
            left = x + spacing;
            // The first child of a row skips this test, so no row is ever empty. With width 100
            // and spacing 8, children of 60 and 30 end at 98; a third of 40 would end at 146 and
            // wraps.
            if (width && *width < left + size.width) {
                current.width = x;
                const double next = current.y + current.height + lineSpacing;
                rows.push_back(std::move(current));
                current = Row{next, 0, 0, {}};
                left = 0;
            }
        }
        current.items.push_back({i, left, size.width});
        x = left + size.width;
        current.height = std::max(current.height, size.height);
    }
    if (!current.items.empty()) {
        current.width = x;
        rows.push_back(std::move(current));
    }
    return rows;
}

Size sizeThatFits(const std::vector<Row>& rows, std::optional<double> proposedWidth) {
    double widest = 0;
    for (const Row& row : rows) widest = std::max(widest, row.width);
    // Rows stack downwards, so the last one's bottom is the total height, with no line spacing
    // after it.
    return {proposedWidth.value_or(widest), rows.empty() ? 0 : rows.back().y + rows.back().height};
}

}  // namespace zeltara::flow

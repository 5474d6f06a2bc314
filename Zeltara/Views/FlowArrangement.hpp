#pragma once

// The row building of the flow layout, apart from any widget: children placed left to right
// and wrapped onto further lines like words in a paragraph.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace zeltara::flow {

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Item {
    std::size_t index = 0;  // position among the layout's children
    double x = 0;           // left edge from the layout's left edge
    double width = 0;       // the width given to the child
    bool operator==(const Item&) const = default;
};

struct Row {
    double y = 0;       // top of the row
    double height = 0;  // the tallest child of the row
    double width = 0;   // right edge of the row's last child
    std::vector<Item> items;
    bool operator==(const Row&) const = default;
};

// Child `i` answers its size for a proposed width (none: its ideal size).
using Measure = std::function<Size(std::size_t index, std::optional<double> proposedWidth)>;

// The rows for an available width (none: unlimited, everything on one line).
std::vector<Row> arrange(std::size_t count, const Measure& measure, std::optional<double> width, double spacing,
                         double lineSpacing);

// The size the layout wants: the whole proposed width, or the widest row without one.
Size sizeThatFits(const std::vector<Row>& rows, std::optional<double> proposedWidth);

}  // namespace zeltara::flow

#pragma once

// How a table's columns share the width they are given. Plain functions; any thread.

#include <vector>

namespace zeltara {

// The widths of columns whose content is `natural` pixels wide on one line and `least` pixels
// when wrapped as far as it goes (its longest word), in `available` pixels. While every column
// fits on one line each gets its natural width (the rest stays free at the end). Otherwise the
// widest columns give way first, levelled down together and each no further than its least,
// so that narrow columns keep their texts whole on one line. When even the least widths do not
// fit, each column gets its least: the table is then wider than `available`.
std::vector<int> fitColumns(const std::vector<int>& natural, const std::vector<int>& least, int available);

}  // namespace zeltara

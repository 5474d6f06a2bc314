#include "Zeltara/DocumentDetail/ColumnFit.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace zeltara {
namespace {

// Each column at `cap` pixels at most, but never under its least or over its natural width.
std::vector<int> capped(const std::vector<int>& natural, const std::vector<int>& least, int cap) {
    std::vector<int> widths(natural.size());
    for (std::size_t i = 0; i < natural.size(); ++i) widths[i] = std::max(least[i], std::min(natural[i], cap));
    return widths;
}

int total(const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }

}  // namespace

std::vector<int> fitColumns(const std::vector<int>& natural, const std::vector<int>& least, int available) {
    std::vector<int> floor(natural.size());
    for (std::size_t i = 0; i < natural.size(); ++i) floor[i] = std::min(least[i], natural[i]);
    if (total(natural) <= available) return natural;
    if (total(floor) >= available) return floor;
    // The largest cap at which the columns still fit; the total grows with the cap.
    int low = 0;
    int high = *std::max_element(natural.begin(), natural.end());
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (total(capped(natural, floor, middle)) <= available) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    std::vector<int> widths = capped(natural, floor, low);
    // The pixels left over go one each to the columns held under their natural width.
    int spare = available - total(widths);
    for (std::size_t i = 0; i < widths.size() && spare > 0; ++i) {
        if (widths[i] < natural[i]) {
            ++widths[i];
            --spare;
        }
    }
    return widths;
}

}  // namespace zeltara

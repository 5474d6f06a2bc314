#pragma once

// What the legend and the annotation key under a trend chart list: only what the drawn data
// contain.

#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Views/AnnotationCluster.hpp"

namespace zeltara::trend {

struct LegendEntry {
    enum class Kind { series, bucketRanges, dayRanges, gaps, flagged, band };
    Kind kind = Kind::series;
    std::string text;
    Color color;  // the series' colour; unused by the other kinds
    bool operator==(const LegendEntry&) const = default;
};

// The legend's entries in order; empty when there is nothing to explain.
std::vector<LegendEntry> legendEntries(const std::vector<ChartSeries>& prepared, bool bars,
                                       const std::optional<ReferenceBand>& band);

// One pill of the key: an event with the number of its cluster's badge.
struct KeyItem {
    int number = 0;
    ChartAnnotation event;
    bool operator==(const KeyItem&) const = default;
};

std::vector<KeyItem> keyItems(const std::vector<AnnotationCluster>& clusters);

// All items when `showAll`, else the latest nine.
std::vector<KeyItem> shownKeyItems(const std::vector<KeyItem>& items, bool showAll);

// "+3 earlier" or "Show fewer"; none below ten items.
std::optional<std::string> keyToggleTitle(std::size_t itemCount, bool showAll);

std::string pillAccessibilityLabel(const KeyItem& item);

}  // namespace zeltara::trend

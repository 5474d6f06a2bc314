/*
 * Works out which marks the drawn data contain and words the legend and the event key from that.
 * For the key, keyItems flattens the clusters into numbered events; shownKeyItems and
 * keyToggleTitle then both rely on a limit of nine, so the two have to change together.
 */
#include "Zeltara/Views/ChartLegend.hpp"

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara::trend {

std::vector<LegendEntry> legendEntries(const std::vector<ChartSeries>& prepared, bool bars,
                                       const std::optional<ReferenceBand>& band) {
    bool flagged = false, bucketRanges = false, dayRanges = false, gaps = false;
    for (const ChartSeries& s : prepared) {
        for (const ChartPoint& p : s.points) {
            flagged |= p.isFlagged();
            bucketRanges |= !bars && p.low.has_value();
        }
        dayRanges |= !bars && !s.ranges.empty();
        // runs() is called until one series shows a gap; after that the answer is settled and the
        // work is skipped.
        if (!bars && !gaps) gaps = !s.runs().gaps.empty();
    }
    const bool several = prepared.size() > 1;
    // A single plain series needs no legend; its name is listed only beside a second one.
    if (!several && !flagged && !bucketRanges && !dayRanges && !gaps && !band) return {};

    using Kind = LegendEntry::Kind;
    std::vector<LegendEntry> out;
    if (several) {
        for (const ChartSeries& s : prepared) out.push_back({Kind::series, s.name, s.color});
    }
    if (bucketRanges) out.push_back({Kind::bucketRanges, "Lowest\u2013highest in each week or month", {}});
    if (dayRanges) out.push_back({Kind::dayRanges, "Lowest\u2013highest on days with several readings", {}});
    if (gaps) out.push_back({Kind::gaps, "Faint line: no results in between", {}});
    if (flagged) out.push_back({Kind::flagged, "Flagged in the document", {}});
    if (band) out.push_back({Kind::band, band->caption, {}});
    return out;
}

std::vector<KeyItem> keyItems(const std::vector<AnnotationCluster>& clusters) {
    std::vector<KeyItem> out;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        // The index plus one is also the number buildBaseScene puts on the badge, so both need the
        // same clusters in the same order.
        for (const ChartAnnotation& a : clusters[i].items) out.push_back({static_cast<int>(i + 1), a});
    }
    return out;
}

std::vector<KeyItem> shownKeyItems(const std::vector<KeyItem>& items, bool showAll) {
    if (showAll || items.size() <= 9) return items;
    // More than nine items are certain here, so end() - 9 stays inside the list.
    return {items.end() - 9, items.end()};
}

std::optional<std::string> keyToggleTitle(std::size_t itemCount, bool showAll) {
    if (itemCount < 10) return std::nullopt;
    if (showAll) return "Show fewer";
    return "+" + zelt::numbers::integer(static_cast<std::int64_t>(itemCount - 9)) + " earlier";
}

std::string pillAccessibilityLabel(const KeyItem& item) {
    return "Event " + zelt::numbers::integer(item.number) + ": " + AnnotationCluster::line(item.event);
}

}  // namespace zeltara::trend

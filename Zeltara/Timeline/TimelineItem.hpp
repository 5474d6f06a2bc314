#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Timeline/DatedRow.hpp"

namespace zeltara::timeline {

// Something else a day says about an entry, shown as a chip below it that opens its page.
struct TimelineExtra {
    std::string label;
    std::optional<std::string> docId;
    std::optional<std::int64_t> page;

    bool operator==(const TimelineExtra&) const = default;
};

// One entry of the timeline: the row that stands for a visit, study, message or document,
// with the other rows of its day that belong to it.
struct TimelineItem {
    std::int64_t id = 0;  // its place in the folded list, from 0
    DatedRow row;
    std::vector<TimelineExtra> extras;

    bool operator==(const TimelineItem&) const = default;
};

// Folds the query's rows (ordered by date, so that a day's rows are adjacent) into entries:
// everything the documents say about one visit or study on one day becomes one entry, repeats
// are dropped, and follow-ups planned for a past day that saw clinical activity disappear.
// `today` is "yyyy-MM-dd". Pure; any thread.
std::vector<TimelineItem> foldTimeline(const std::vector<DatedRow>& rows, std::string_view today);

}  // namespace zeltara::timeline

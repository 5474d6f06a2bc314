#pragma once

// The medication timeline's rules: which medications it shows in a period, their order, the
// shared axis domain and its texts. Plain functions over the snapshot's medication list.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Clinical/TimelineAxis.hpp"
#include "Zeltara/Clinical/TimelineEntry.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"

namespace zeltara::clinical {

struct TimelinePeriod {
    TimeRange range = TimeRange::all;
    std::optional<zelt::Date> start;
    std::optional<zelt::Date> end;  // the custom period's last day
};
// The period a stored text names; a text that names none is all time.
TimelinePeriod timelinePeriod(std::string_view raw, const PeriodContext& context);

// The rows shown: medications of kind medication whose dated mentions reach into the period
// and that the filter (as typed, any case) finds; current ones first, latest mention first.
std::vector<TimelineEntry> timelineEntries(const std::vector<zelt::Clinical::Medication>& medications,
                                           const TimelinePeriod& period, std::string_view filter);
// The axis shared by every row: 90 days before the earliest mention (or the period's start)
// to 45 days after now (or a day after the period's end). Over all time it reaches 45 days
// past the latest mention when that is later, so that a mention ahead is on the axis too.
TimelineDomain timelineDomain(const std::vector<TimelineEntry>& entries, const TimelinePeriod& period, zelt::Date now);

// The rows as the view shows them, with their axis: those of `timelineEntries` that draw
// something on the axis. A row whose marks all lie outside it would be an empty chart, so a
// period with nothing to draw shows the placeholder instead of blank rows.
struct TimelineShown {
    std::vector<TimelineEntry> entries;
    TimelineDomain domain;
};
TimelineShown timelineShown(const std::vector<zelt::Clinical::Medication>& medications, const TimelinePeriod& period,
                            std::string_view filter, zelt::Date now);

// "12 medications mentioned, all time".
std::string timelineCaption(std::size_t count, bool filtered, const std::string& phrase);
struct TimelinePlaceholder {
    std::string title;
    std::string description;
    bool operator==(const TimelinePlaceholder&) const = default;
};
TimelinePlaceholder timelinePlaceholder(const std::string& filter);
// The line under the list for the row under the pointer.
std::string hoverDescription(const zelt::Clinical::Medication& medication);
std::string timelineAccessibility(const zelt::Clinical::Medication& medication);
// The first medication of the list with this id.
const zelt::Clinical::Medication* findMedication(const std::vector<zelt::Clinical::Medication>& medications,
                                                 const std::optional<std::string>& id);

inline constexpr const char* timelineExplanation =
    "A filled dot is a document that records the medication as taken; a bar joins such records less than three years "
    "apart and ends at a stop. Hollow dots are questions, requests and offers. These are not exact start and stop "
    "dates. Click a row to list every mention.";

}  // namespace zeltara::clinical

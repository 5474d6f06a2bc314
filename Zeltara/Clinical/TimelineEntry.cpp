/*
 * Turns a medication's dated marks into what a timeline row draws. takenMarks and otherMarks split
 * the marks by their taking flag after dropping coarse dates that a full day makes redundant, and
 * segments joins the sorted taken marks into bars. drawsWithin combines the three to tell whether
 * a row would show anything in a domain. Dates that do not convert are skipped throughout.
 */
#include "Zeltara/Clinical/TimelineEntry.hpp"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::clinical {

using zelt::Clinical::Mark;
using zelt::Clinical::Medication;

TimelineEntry TimelineEntry::of(const Medication& medication) {
    // The entry keeps a pointer to the medication, not a copy, so the medication must outlive it.
    TimelineEntry entry{medication.id, &medication, {}};
    entry.dates.reserve(medication.dates.size());
    for (const std::string& text : medication.dates) {
        if (const auto day = zelt::Clinical::day(text)) entry.dates.push_back(*day);
    }
    return entry;
}

namespace {

// The marks' dates of a full day or longer, sorted, so that a prefix is found by a binary search
// (a medication may have thousands of marks).
std::vector<std::string_view> fullDays(const std::vector<Mark>& marks) {
    std::vector<std::string_view> days;
    for (const Mark& mark : marks) {
        if (mark.date.size() >= 10) days.push_back(mark.date);
    }
    std::sort(days.begin(), days.end());
    return days;
}

// A mark dated only to a year or month that a full day of the same medication lies inside.
bool coveredByFullDay(const Mark& mark, const std::vector<std::string_view>& fullDays) {
    if (mark.date.size() >= 10) return false;
    // Dates starting with the prefix sort together from this position, so checking one is enough:
    // "2024-03" finds "2024-03-15" if that is the month's first full day.
    const auto found = std::lower_bound(fullDays.begin(), fullDays.end(), std::string_view(mark.date));
    return found != fullDays.end() && found->starts_with(mark.date);
}

}  // namespace

std::vector<TakenMark> takenMarks(const Medication& medication) {
    // Built from both kinds of marks, so a full day that is not a taking also hides a taken mark
    // for its month. The views point into the medication's marks, which must stay unchanged
    // meanwhile.
    const auto days = fullDays(medication.marks);
    std::vector<TakenMark> taken;
    for (const Mark& mark : medication.marks) {
        if (!mark.taking || coveredByFullDay(mark, days)) continue;
        if (const auto day = zelt::Clinical::day(mark.date)) taken.push_back({*day, mark.status});
    }
    std::stable_sort(taken.begin(), taken.end(), [](const TakenMark& a, const TakenMark& b) { return a.date < b.date; });
    return taken;
}

std::vector<zelt::Date> otherMarks(const Medication& medication) {
    const auto days = fullDays(medication.marks);
    std::vector<zelt::Date> other;
    for (const Mark& mark : medication.marks) {
        if (mark.taking || coveredByFullDay(mark, days)) continue;
        if (const auto day = zelt::Clinical::day(mark.date)) other.push_back(*day);
    }
    return other;
}

bool describesSingleDose(const std::string& detail) {
    static const zelt::text::Regex singleDose(R"(\bonce\b|jednorazov|single dose)", true);
    return singleDose.search(detail);
}

std::vector<TimelineSegment> segments(const Medication& medication) {
    constexpr auto longestGap = std::chrono::seconds(94'867'200);  // 1,098 days
    const bool single = describesSingleDose(medication.detail);
    std::vector<TimelineSegment> result;
    bool previousStopped = false;
    for (const TakenMark& mark : takenMarks(medication)) {
        // The gap is measured from the bar's last mark, so a chain may run longer than the limit.
        // Marks on 1 January 2020 and 1 January 2022 are 731 days apart and join; one on 1 January
        // 2026 starts anew, 1,461 days later.
        if (!result.empty() && !previousStopped && !single && mark.date - result.back().to <= longestGap) {
            result.back().to = mark.date;
        } else {
            // A mark that nothing joins stays a segment of zero length, which drawsWithin and the
            // row's painting pass over.
            result.push_back({mark.date, mark.date});
        }
        // Set after the join, so a "stopped" mark still extends its bar and the next mark opens
        // another.
        previousStopped = mark.status == "stopped";
    }
    return result;
}

bool drawsWithin(const Medication& medication, const TimelineDomain& domain) {
    const auto inside = [&](zelt::Date date) { return domain.lower <= date && date <= domain.upper; };
    const auto taken = takenMarks(medication);
    if (std::any_of(taken.begin(), taken.end(), [&](const TakenMark& mark) { return inside(mark.date); })) return true;
    const auto other = otherMarks(medication);
    if (std::any_of(other.begin(), other.end(), inside)) return true;
    // A bar from 2019 to 2021 crosses a domain within 2020 although neither of its end dots is
    // inside.
    const auto bars = segments(medication);
    return std::any_of(bars.begin(), bars.end(), [&](const TimelineSegment& bar) {
        return bar.from < bar.to && bar.from < domain.upper && bar.to > domain.lower;
    });
}

}  // namespace zeltara::clinical

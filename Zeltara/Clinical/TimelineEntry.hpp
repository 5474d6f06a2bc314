#pragma once

// One row of the medication timeline and what its chart draws: filled dots where a document
// records the medication as taken, hollow dots where it was only asked about or named, and
// bars joining taken records.

#include <string>
#include <vector>

#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Clinical/TimelineAxis.hpp"

namespace zeltara::clinical {

struct TimelineEntry {
    std::string id;
    const zelt::Clinical::Medication* med = nullptr;  // in the snapshot the row was made from
    std::vector<zelt::Date> dates;  // the medication's dates that convert, in its order

    static TimelineEntry of(const zelt::Clinical::Medication& medication);
};

struct TakenMark {
    zelt::Date date;
    std::string status;
    bool operator==(const TakenMark&) const = default;
};
struct TimelineSegment {
    zelt::Date from;
    zelt::Date to;
    bool operator==(const TimelineSegment&) const = default;
};

// The taken marks, ascending (equal instants in mark order). A year or month mark is left out
// when another mark gives a full day inside it.
std::vector<TakenMark> takenMarks(const zelt::Clinical::Medication& medication);
// The other marks' instants, in mark order.
std::vector<zelt::Date> otherMarks(const zelt::Clinical::Medication& medication);
// The bars: taken marks at most 1,098 days apart are joined; a bar ends at a "stopped" mark; a
// dose given once never makes a bar.
std::vector<TimelineSegment> segments(const zelt::Clinical::Medication& medication);
// Whether the medication's row draws anything on the axis: a dot inside it or a bar across it.
bool drawsWithin(const zelt::Clinical::Medication& medication, const TimelineDomain& domain);
// The dose text describes a single dose ("once", "jednorazovo", "single dose").
bool describesSingleDose(const std::string& detail);

}  // namespace zeltara::clinical

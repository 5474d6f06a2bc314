/*
 * Places instants on the shared time axis and chooses its ticks. Both functions work from the span
 * between the domain's ends: xPosition scales linearly across it, while ticks picks year or month
 * steps by its length and returns just the instants that fall inside the domain, below its upper
 * end.
 */
#include "Zeltara/Clinical/TimelineAxis.hpp"

namespace zeltara::clinical {

using zelt::Date;
namespace calendar = zelt::calendar;

double xPosition(const TimelineDomain& domain, Date date, double width) {
    const double span = calendar::seconds(domain.upper) - calendar::seconds(domain.lower);
    if (span <= 0) return 0;
    return width * (calendar::seconds(date) - calendar::seconds(domain.lower)) / span;
}

namespace {

std::string monthLabel(Date date) {
    const calendar::LocalFields fields = calendar::localFields(date);
    // Two digits even for a negative year: 2024 gives 24, and -1 gives 99.
    const int year = ((fields.year % 100) + 100) % 100;
    std::string label(calendar::monthAbbreviation(fields.month));
    label += ' ';
    label += static_cast<char>('0' + year / 10);
    label += static_cast<char>('0' + year % 10);
    return label;
}

}  // namespace

std::vector<TimelineTick> ticks(const TimelineDomain& domain) {
    std::vector<TimelineTick> result;
    const double span = (calendar::seconds(domain.upper) - calendar::seconds(domain.lower)) / 31'557'600.0;
    if (span > 1.6) {
        // A span of 10 years steps by 2, so 2016 and 2018 get ticks and 2017 does not.
        const int step = span > 14 ? 5 : span > 7 ? 2 : 1;
        for (long long year = calendar::localFields(domain.lower).year + 1;; ++year) {
            const auto day = calendar::localMidnight(year, 1, 1);
            if (!day || !(*day < domain.upper)) break;
            if (year % step == 0) result.push_back({*day, std::to_string(year)});
        }
        return result;
    }
    const calendar::LocalFields lower = calendar::localFields(domain.lower);
    // Starts at or before the lower end; the check in the loop drops a first of the month that is
    // not after it.
    Date current = calendar::localMidnight(lower.year, lower.month, 1).value_or(domain.lower);
    while (current < domain.upper) {
        if (current > domain.lower) {
            const int month = calendar::localFields(current).month;
            if (!(span > 0.5 && month % 2 == 1)) result.push_back({current, monthLabel(current)});
        }
        // If the next month cannot be computed, the upper end stands in and ends the loop.
        current = calendar::adding(current, 1, zelt::CalendarUnit::month).value_or(domain.upper);
    }
    return result;
}

}  // namespace zeltara::clinical

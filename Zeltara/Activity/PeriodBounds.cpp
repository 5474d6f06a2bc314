/*
 * Turns a period into text bounds and cuts clock times out of stored local times by position,
 * without parsing or converting them.
 */
#include "Zeltara/Activity/PeriodBounds.hpp"

namespace zeltara::activity {

TimeRange periodOf(std::string_view raw) { return TimeRange::fromRawValue(raw).value_or(TimeRange::y1); }

PeriodBounds boundsOf(TimeRange range, const PeriodContext& context) {
    PeriodBounds bounds;
    if (const auto start = range.start(context)) bounds.start = zelt::calendar::isoDay(*start);
    if (const auto end = range.endISO(context)) bounds.end = *end + "T99";
    return bounds;
}

std::string clockText(std::string_view stored) {
    // "2026-05-19T07:36:00+02:00" gives "07:36"; the offset is ignored.
    if (stored.size() < 16 || stored[10] != 'T') return {};
    return std::string(stored.substr(11, 5));
}

}  // namespace zeltara::activity

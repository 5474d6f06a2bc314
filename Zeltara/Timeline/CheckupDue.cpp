/*
 * Sorts a check-up's due date into one of three states relative to the current day and gives the
 * matching word and colour. The constructor decides the state once, and text and color only read
 * it. Dates are compared as ISO day strings, whose alphabetical order is also their date order.
 */
#include "Zeltara/Timeline/CheckupDue.hpp"

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SystemColor.hpp"
#include "Zeltara/Timeline/TimelineCategory.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::timeline {

CheckupDue::CheckupDue(const std::optional<std::string>& dueDate, zelt::Date now) {
    const std::string due = dueDate.value_or("");
    const std::string today = zelt::calendar::isoDay(now);
    const auto later = zelt::calendar::adding(now, 3, zelt::CalendarUnit::month);
    // If the date three months ahead can't be computed, the horizon falls back to today.
    const std::string horizon = zelt::calendar::isoDay(later.value_or(now));
    // With today 2024-03-05 and horizon 2024-06-05, both of those days are soon, 2024-03-04 is
    // overdue and 2024-06-06 is not yet.
    if (due < today) {
        state = State::overdue;
    } else if (horizon < due) {
        state = State::notYet;
    } else {
        state = State::soon;
    }
}

std::string_view CheckupDue::text() const {
    switch (state) {
    case State::overdue: return "overdue";
    case State::soon: return "book now";
    case State::notYet: return "due";
    }
    return "due";
}

Color CheckupDue::color() const {
    using timeline::color;
    switch (state) {
    case State::overdue: return systemColor(SystemColor::red);
    case State::soon: return systemColor(SystemColor::orange);
    case State::notYet: return color(TimelineCategory::checkups);
    }
    return systemColor(SystemColor::secondaryText);
}

std::string CheckupDue::readable(std::string_view text) {
    static const zelt::text::Regex day(R"(\d{4}-\d{2}-\d{2})");
    const auto match = day.firstMatch(text);
    if (!match) return std::string(text);
    return std::string(text.substr(0, match->begin())) + Fmt::date(match->group(0)) +
           std::string(text.substr(match->end()));
}

}  // namespace zeltara::timeline

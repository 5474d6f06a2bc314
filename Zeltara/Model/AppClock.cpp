#include "Zeltara/Model/AppClock.hpp"

#include <string>

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara {

AppClock::AppClock() : source_(zelt::systemClock()) {}

AppClock::AppClock(zelt::Clock source) : source_(source ? std::move(source) : zelt::systemClock()) {}

std::optional<AppClock> AppClock::pinnedTo(std::string_view day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    const auto year = zelt::numbers::parseInteger(day.substr(0, 4));
    const auto month = zelt::numbers::parseInteger(day.substr(5, 2));
    const auto date = zelt::numbers::parseInteger(day.substr(8, 2));
    if (!year || !month || !date) return std::nullopt;
    const auto midnight = zelt::calendar::localMidnight(*year, *month, *date);
    // A day the calendar would roll over ("2026-02-30") is no real day.
    if (!midnight || zelt::calendar::isoDay(*midnight) != day) return std::nullopt;
    // Noon: the same day whichever way a daylight-saving change or a reading's time of day goes.
    const zelt::Date noon = *midnight + std::chrono::hours(12);
    const zelt::Instant instant = std::chrono::time_point_cast<zelt::Instant::duration>(noon);
    return AppClock([instant] { return instant; });
}

zelt::Date AppClock::now() const { return zelt::calendar::dateOf(source_()); }

zelt::Date AppClock::today() const { return zelt::calendar::startOfDay(now()); }

}  // namespace zeltara

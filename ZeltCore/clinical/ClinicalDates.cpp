#include "ZeltCore/clinical/ClinicalDates.hpp"

#include <algorithm>
#include <climits>
#include <ctime>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Clinical {
namespace {

bool isLeap(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(long long year, int month) {  // month 1...12
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

bool fitsInt(long long value) { return value >= INT_MIN && value <= INT_MAX; }

std::optional<std::tm> localParts(Date date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts)) return std::nullopt;
    return parts;
}

std::optional<Date> fromLocalParts(std::tm parts) {
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::string pad(long long value, std::size_t width) {
    std::string digits = numbers::integer(value < 0 ? -value : value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string formatDay(long long year, long long month, long long day) {
    return pad(year, 4) + "-" + pad(month, 2) + "-" + pad(day, 2);
}

}  // namespace

std::optional<Date> day(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto midnight = calendar::partialDay(*text);
    // The clock's nanosecond ticks span about 1678 to 2262; a day outside is no instant here.
    using std::chrono::time_point_cast;
    if (!midnight || *midnight < time_point_cast<zelt::Date::duration>(Date::min()) ||
        *midnight > time_point_cast<zelt::Date::duration>(Date::max())) {
        return std::nullopt;
    }
    return time_point_cast<Date::duration>(*midnight);
}

std::string isoDay(Date date) { return calendar::isoDay(std::chrono::time_point_cast<zelt::Date::duration>(date)); }

std::string cutoff(int months, Date date) {
    const auto parts = localParts(date);
    if (!parts) return isoDay(date);
    const long long total = (static_cast<long long>(parts->tm_year) + 1900) * 12 + parts->tm_mon - months;
    long long year = total / 12;
    long long month0 = total % 12;
    if (month0 < 0) {
        month0 += 12;
        year -= 1;
    }
    const int month = static_cast<int>(month0) + 1;
    const int dayOfMonth = std::min(parts->tm_mday, daysInMonth(year, month));
    return formatDay(year, month, dayOfMonth);
}

std::optional<Date> adding(Date date, long long count, CalendarUnit unit) {
    auto parts = localParts(date);
    if (!parts) return std::nullopt;
    if (unit == CalendarUnit::month) {
        if (count > INT_MAX || count < INT_MIN) return std::nullopt;
        const long long total = static_cast<long long>(parts->tm_year) * 12 + parts->tm_mon + count;
        long long year = total / 12;
        long long month0 = total % 12;
        if (month0 < 0) {
            month0 += 12;
            year -= 1;
        }
        if (!fitsInt(year)) return std::nullopt;
        parts->tm_year = static_cast<int>(year);
        parts->tm_mon = static_cast<int>(month0);
        parts->tm_mday = std::min(parts->tm_mday, daysInMonth(year + 1900, static_cast<int>(month0) + 1));
    } else {
        const long long perUnit = unit == CalendarUnit::week ? 7 : 1;
        if (count > INT_MAX / 7 || count < INT_MIN / 7) return std::nullopt;
        const long long mday = parts->tm_mday + count * perUnit;
        if (!fitsInt(mday)) return std::nullopt;
        parts->tm_mday = static_cast<int>(mday);
    }
    return fromLocalParts(*parts);
}

std::optional<std::string> earliest(const std::vector<std::string>& dates) {
    std::optional<std::string> full;
    std::optional<std::string> partial;
    for (const auto& date : dates) {
        const std::size_t length = zelt::text::graphemeCount(date);
        if (length > 10) continue;
        auto& slot = length == 10 ? full : partial;
        if (!slot || zelt::text::compareCodePoints(date, *slot) < 0) slot = date;
    }
    if (!full) return partial;
    if (partial && zelt::text::compareCodePoints(*partial, *full) < 0 && !full->starts_with(*partial)) return partial;
    return full;
}

}  // namespace zelt::Clinical

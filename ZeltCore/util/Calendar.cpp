/*
 * Does calendar arithmetic in the process's local time zone. Most functions split a Date into
 * local fields with localTm, change the fields, and let fromLocalTm have mktime carry any overflow
 * and find the matching instant. Since a time_t holds whole seconds only, functions that keep the
 * clock time add the lost fraction back. Results out of range come back as nothing or as a
 * fallback near the input, depending on the function.
 */
#include "ZeltCore/util/Calendar.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <tuple>
#include <vector>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt::calendar {
namespace {

// Floors instead of truncating, so that dates before 1970 work: -0.25 s becomes -1, leaving a
// fraction of 0.75.
std::time_t toTimeT(Date date) {
    return static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count());
}

Date fromTimeT(std::time_t t) { return Date(std::chrono::seconds(t)); }

std::tm localTm(Date date) {
    const std::time_t t = toTimeT(date);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Sub-second part of `date` that a time_t drops (never negative).
Date::duration fraction(Date date) { return date - fromTimeT(toTimeT(date)); }

// About 100,000 years either side of 1970: far beyond any real date, and far enough inside
// the microsecond ticks of Date that the arithmetic of periods and windows cannot overflow.
constexpr std::time_t representableSeconds = 3'200'000'000'000;

// Takes fields outside their usual ranges, such as day 0 or month 12, which mktime carries into
// the neighbouring units.
std::optional<Date> fromLocalTm(std::tm tm) {
    // Lets mktime decide whether summer time applies on the new day; the flag copied from the old
    // date could shift the clock by an hour.
    tm.tm_isdst = -1;
    errno = 0;
    const std::time_t t = std::mktime(&tm);
    // -1 is also the valid second before 1970 began, so only errno, cleared above, tells it from a
    // failure.
    if (t == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    if (t > representableSeconds || t < -representableSeconds) return std::nullopt;
    return fromTimeT(t);
}

int daysInMonth(int year, int month) {
    using namespace std::chrono;
    return static_cast<int>(static_cast<unsigned>(
        year_month_day_last(std::chrono::year(year), month_day_last(std::chrono::month(static_cast<unsigned>(month)))).day()));
}

}  // namespace

// Respects a TZ that is already set. It changes the process's environment, so it belongs before
// other threads start that may read it.
void pinLocalZone() {
    if (std::getenv("TZ") == nullptr) {
        setenv("TZ", ":/etc/localtime", 0);
        tzset();
    }
}

Date distantPast() { return Date(std::chrono::seconds(-62135596800LL)); }

Date fromSeconds(double secondsSinceEpoch) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(secondsSinceEpoch)));
}

Date dateOf(std::chrono::system_clock::time_point instant) {
    // Floors, so an instant before 1970 also moves to the earlier tick and not towards zero.
    return std::chrono::floor<Date::duration>(instant);
}

double seconds(Date date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

std::optional<Date> localMidnight(long long year, long long month, long long day) {
    // Keep the fields well inside int and inside what time_t arithmetic can express.
    constexpr long long limit = 1'000'000;
    // At the limits the day is 366 million and the month 12 million, both within the int fields of
    // tm. Values inside them need not form a real date: day 31 of month 2 in 2024 gives 2 March.
    if (std::llabs(year) > limit || std::llabs(month) > limit * 12 || std::llabs(day) > limit * 366) return std::nullopt;
    std::tm tm{};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = static_cast<int>(month - 1);
    tm.tm_mday = static_cast<int>(day);
    return fromLocalTm(tm);
}

// Fills in what a shortened date leaves out with the middle of the period: "2024" gives 1 July
// 2024 and "2024-03" gives 15 March.
std::optional<Date> partialDay(std::string_view text) {
    // Cuts off a time after "T" or a space. find gives npos, the largest value, when there is
    // none, so min picks the earlier cut or keeps the whole text.
    const std::string_view dayPart = text.substr(0, std::min(text.find('T', 1), text.find(' ')));
    std::vector<long long> numbers;
    for (const std::string& piece : zelt::text::split(dayPart, "-")) {
        // Pieces that are not integers are skipped, and numbers after the third are ignored.
        if (const auto n = zelt::numbers::parseInteger(piece)) numbers.push_back(*n);
    }
    if (numbers.empty()) return std::nullopt;
    if (numbers.size() == 1) return localMidnight(numbers[0], 7, 1);
    if (numbers.size() == 2) return localMidnight(numbers[0], numbers[1], 15);
    return localMidnight(numbers[0], numbers[1], numbers[2]);
}

Date startOfDay(Date date) {
    std::tm tm = localTm(date);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // Falls back to the date without its fraction when the zone calculation fails.
    return fromLocalTm(tm).value_or(date - fraction(date));
}

Date startOf(CalendarComponent component, Date date) {
    std::tm tm = localTm(date);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    switch (component) {
        case CalendarComponent::day:
            break;
        case CalendarComponent::weekOfYear:
            // tm_wday counts from Sunday as 0: Sunday goes back 6 days, Monday none. A negative
            // day of the month is carried by mktime.
            tm.tm_mday -= (tm.tm_wday + 6) % 7;  // back to Monday
            break;
        case CalendarComponent::month:
            tm.tm_mday = 1;
            break;
        case CalendarComponent::quarter:
            // Integer division finds the quarter's first month: August is 7, and 7 / 3 * 3 = 6 is
            // July.
            tm.tm_mon = tm.tm_mon / 3 * 3;
            tm.tm_mday = 1;
            break;
    }
    return fromLocalTm(tm).value_or(date);
}

Date addingYears(Date date, int years) {
    std::tm tm = localTm(date);
    tm.tm_year += years;
    const int lastDay = daysInMonth(tm.tm_year + 1900, tm.tm_mon + 1);
    // Turns 29 February into 28 February in a common year; mktime would otherwise carry it to 1
    // March.
    if (tm.tm_mday > lastDay) tm.tm_mday = lastDay;
    const auto result = fromLocalTm(tm);
    return result ? *result + fraction(date) : date;
}

// Adds in local calendar terms, so a day keeps its clock time across a change to summer time even
// though it then lasts 23 or 25 hours.
std::optional<Date> adding(Date date, long long count, CalendarUnit unit) {
    // Bounded so that the fields stay inside int; anything larger is beyond the calendar.
    constexpr long long limit = 100'000'000;
    if (count > limit || count < -limit) return std::nullopt;
    std::tm tm = localTm(date);
    switch (unit) {
        case CalendarUnit::day:
            tm.tm_mday += static_cast<int>(count);
            break;
        case CalendarUnit::week:
            tm.tm_mday += static_cast<int>(count * 7);
            break;
        case CalendarUnit::month: {
            const long long total = static_cast<long long>(tm.tm_year) * 12 + tm.tm_mon + count;
            // Rounds down for totals below zero, so the month stays within 0 to 11: -1 gives year
            // -1 and month 11, December 1899.
            const long long year = total >= 0 ? total / 12 : (total - 11) / 12;
            tm.tm_year = static_cast<int>(year);
            tm.tm_mon = static_cast<int>(total - year * 12);
            // 31 January plus one month is the last day of February, not a day in March.
            tm.tm_mday = std::min(tm.tm_mday, daysInMonth(tm.tm_year + 1900, tm.tm_mon + 1));
            break;
        }
    }
    const auto result = fromLocalTm(tm);
    if (!result) return std::nullopt;
    return *result + fraction(date);
}

std::string monthsBefore(int months, Date date) {
    return isoDay(adding(date, -static_cast<long long>(months), CalendarUnit::month).value_or(date));
}

long long wholeDaysBetween(Date from, Date to) {
    using namespace std::chrono;
    // Measures from the earlier date and restores the sign at the end, so swapping the arguments
    // only changes the sign.
    const bool backwards = to < from;
    const Date a = backwards ? to : from;
    const Date b = backwards ? from : to;
    const LocalFields fa = localFields(a);
    const LocalFields fb = localFields(b);
    const auto dayA = sys_days(year_month_day(std::chrono::year(fa.year), std::chrono::month(static_cast<unsigned>(fa.month)),
                                              std::chrono::day(static_cast<unsigned>(fa.day))));
    const auto dayB = sys_days(year_month_day(std::chrono::year(fb.year), std::chrono::month(static_cast<unsigned>(fb.month)),
                                              std::chrono::day(static_cast<unsigned>(fb.day))));
    long long days = (dayB - dayA).count();
    // A day only counts once its clock time has been reached again.
    const auto clockA = std::make_tuple(fa.hour, fa.minute, fa.second);
    const auto clockB = std::make_tuple(fb.hour, fb.minute, fb.second);
    // 1 March 18:00 to 3 March 09:00 is two dates apart but counts as 1 day.
    if (days > 0 && (clockB < clockA || (clockB == clockA && fraction(b) < fraction(a)))) --days;
    return backwards ? -days : days;
}

LocalFields localFields(Date date) {
    const std::tm tm = localTm(date);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string isoDay(Date date) {
    const LocalFields f = localFields(date);
    return ISO::dayText(f.year, f.month, f.day);
}

long long daysFromCivil(long long year, long long month, long long day) {
    // Plain division rounds towards zero, which would put year -1 in era 0 instead of -1.
    const auto floorDiv = [](long long a, long long b) { return (a >= 0 ? a : a - (b - 1)) / b; };
    // Years start in March here, so the leap day falls at the end and does not shift the months
    // before it.
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = floorDiv(y, 400);
    const long long yoe = y - era * 400;
    const long long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era 4 gives 584388 and doe is 135080; their sum is 719468, so the result is
    // 0.
    return era * 146097 + doe - 719468;
}

namespace {

// The abbreviations are the first three letters of these.
constexpr std::string_view monthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string_view monthName(int month) {
    if (month < 1 || month > 12) return {};
    return monthNames[static_cast<std::size_t>(month - 1)];
}

// An unknown month stays empty, since substr(0, 3) is allowed on an empty view.
std::string_view monthAbbreviation(int month) { return monthName(month).substr(0, 3); }

}  // namespace zelt::calendar

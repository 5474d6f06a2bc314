/*
 * Converts between instants and ISO 8601 texts. For writing, an instant is floored to a whole
 * second, split into a UTC date and time, and put together from zero-padded numbers. Reading has
 * two paths: parseDateTime accepts one strict form and checks the fields and the clock's range,
 * while epochSeconds picks fields from fixed positions and does plain arithmetic on them. Only day
 * consults the local time zone.
 */
#include "ZeltCore/util/ISO.hpp"

#include <charconv>
#include <cmath>
#include <ctime>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::ISO {
namespace {

using namespace std::chrono;

// The width counts digits only, so the sign comes on top of it: -5 at width 4 becomes "-0005". A
// number with more digits than the width is written whole, never cut.
void appendPadded(std::string& out, long long value, int width) {
    char buffer[24];
    const bool negative = value < 0;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, negative ? -value : value);
    const auto digits = static_cast<int>(result.ptr - buffer);
    if (negative) out += '-';
    for (int i = digits; i < width; ++i) out += '0';
    out.append(buffer, result.ptr);
}

// "yyyy-MM-ddTHH:mm:ss" of a whole second in UTC.
std::string formatDateTime(sys_seconds instant) {
    // Floor, unlike truncation, keeps the time of day non-negative before 1970: one second before
    // the epoch is day -1 at 23:59:59, not day 0 with a negative time.
    const auto days = floor<std::chrono::days>(instant);
    const year_month_day date{days};
    const hh_mm_ss time{instant - days};
    std::string out = dayText(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                              static_cast<unsigned>(date.day()));
    out += 'T';
    appendPadded(out, time.hours().count(), 2);
    out += ':';
    appendPadded(out, time.minutes().count(), 2);
    out += ':';
    appendPadded(out, time.seconds().count(), 2);
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Exactly `width` ASCII digits at `at`.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t width) {
    // Running past the end gives nothing, and so does a sign or blank among the digits, because
    // the loop accepts 0 to 9 alone.
    if (at + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string now(const Clock& clock) { return dateTime(clock()); }

std::string dateTime(Instant instant) { return formatDateTime(floor<std::chrono::seconds>(instant)) + 'Z'; }

std::string dateTimeWithoutZone(double secondsSince1970) {
    // 0001-01-01T00:00:00 and 9999-12-31T23:59:59.
    constexpr double earliest = -62135596800.0;
    constexpr double latest = 253402300799.0;
    // The finite check has to come before the cast below, since converting NaN or infinity to an
    // integer is undefined. The upper bound is latest + 1, exclusive, so that 253402300799.5 still
    // floors into the last second of 9999.
    if (!std::isfinite(secondsSince1970) || secondsSince1970 < earliest || secondsSince1970 >= latest + 1) return {};
    return formatDateTime(sys_seconds{seconds{static_cast<long long>(std::floor(secondsSince1970))}});
}

std::string dayText(long long year, long long month, long long day) {
    std::string out;
    appendPadded(out, year, 4);
    out += '-';
    appendPadded(out, month, 2);
    out += '-';
    appendPadded(out, day, 2);
    return out;
}

// Day 59, for example, is 1970-03-01: 31 days of January and 28 of February come before it.
std::string dayAfterEpoch(long long days) {
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return dayText(static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::string day(Instant instant) {
    const std::time_t seconds = system_clock::to_time_t(floor<std::chrono::seconds>(instant));
    std::tm local{};
    // When the local conversion fails, the UTC day is used: the first ten characters of the full
    // timestamp.
    if (!localtime_r(&seconds, &local)) return dateTime(instant).substr(0, 10);
    // tm_year counts from 1900 and tm_mon from 0, hence the two adjustments.
    return dayText(1900LL + local.tm_year, local.tm_mon + 1, local.tm_mday);
}

std::optional<Instant> parseDateTime(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss is 19 characters; then "Z" or "+HH:MM".
    if (text.size() != 20 && text.size() != 25) return std::nullopt;
    // The length check above is what makes these fixed indexes valid; keep it first.
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    // The chrono type is written in full because this namespace's own function day hides it.
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, std::chrono::day{static_cast<unsigned>(*d)}};
    // The ok() call rejects days the month lacks, such as 30 February. A leap second written as 60
    // is refused too.
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;

    int offsetMinutes = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z') return std::nullopt;
    } else {
        const char sign = text[19];
        if ((sign != '+' && sign != '-') || text[22] != ':') return std::nullopt;
        const auto oh = digits(text, 20, 2), om = digits(text, 23, 2);
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        offsetMinutes = (*oh * 60 + *om) * (sign == '-' ? -1 : 1);
    }
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 12:00:00+02:00 is
    // 10:00:00Z. The sum stays in whole seconds until the range check has passed. In that check
    // the floor of the clock's minimum lies before the minimum itself, so one second is added to
    // reach the first whole second that fits.
    const sys_seconds instant = sys_days{date} + hours{*h} + minutes{*mi} + seconds{*s} - minutes{offsetMinutes};
    // The clock's nanosecond ticks span about 1678 to 2262; a date outside would overflow.
    if (instant < floor<seconds>(Instant::min()) + seconds{1} || instant > floor<seconds>(Instant::max())) {
        return std::nullopt;
    }
    return time_point_cast<system_clock::duration>(instant);
}

std::optional<double> epochSeconds(std::string_view text) {
    if (text.size() < 19) return std::nullopt;
    const auto field = [&](std::size_t at, std::size_t length) { return numbers::parseInteger(text.substr(at, length)); };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;

    std::string_view zoneText = text.substr(19);
    while (!zoneText.empty() && isBlank(zoneText.front())) zoneText.remove_prefix(1);
    while (!zoneText.empty() && isBlank(zoneText.back())) zoneText.remove_suffix(1);
    // Dropping the colons brings "+02:00" and "+0200" to the same five characters. Without a zone
    // the string stays empty and allocates nothing.
    std::string zone;
    for (const char c : zoneText) {
        if (c != ':') zone += c;
    }
    long long offset = 0;
    // Any other length, "Z" included, leaves the offset at 0. "+0230" gives 2 * 3600 + 30 * 60 =
    // 9000 seconds; only a leading "-" makes it negative.
    if (zone.size() == 5) {
        const auto hours = numbers::parseInteger(std::string_view(zone).substr(1, 2));
        const auto minutes = numbers::parseInteger(std::string_view(zone).substr(3, 2));
        if (hours && minutes) {
            offset = *hours * 3600 + *minutes * 60;
            if (zone.front() == '-') offset = -offset;
        }
    }
    const long long days = calendar::daysFromCivil(*year, *month, *day);
    return static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second - offset);
}

}  // namespace zelt::ISO

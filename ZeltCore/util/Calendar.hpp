#pragma once

// Local-calendar arithmetic in the user's time zone (TZ), through localtime_r/mktime.
// Every function that needs "now" takes it as an argument.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// Microseconds reach from year 1 (the distant past) far into the future.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// The calendar units that periods and chart buckets are counted in.
enum class CalendarComponent { day, weekOfYear, month, quarter };

// The units a length of time is given in (a course of medication "for 2 weeks").
enum class CalendarUnit { day, week, month };

namespace calendar {

// Names the system's zone file in TZ when TZ is unset. Without it glibc checks
// /etc/localtime on every local-time conversion, which makes a chart of a few thousand
// readings take ten times as long to prepare. Call once at start, before other threads exist.
void pinLocalZone();

// 0001-01-01T00:00:00Z: the instant used where a reading has no date.
Date distantPast();

Date fromSeconds(double secondsSinceEpoch);
// A clock reading as a Date (sub-microsecond ticks dropped).
Date dateOf(std::chrono::system_clock::time_point instant);
double seconds(Date date);

// Midnight at the start of the given local day; out-of-range months and days roll over as
// the calendar counts them (month 13 is January of the next year). None when the fields
// cannot be represented.
std::optional<Date> localMidnight(long long year, long long month, long long day);

// A stored date, which may be partial ("2023", "2023-04", "2023-04-09", perhaps followed by a
// time after "T" or a space), as local midnight of its day: a year alone stands for 1 July, a
// year and month for the 15th. The pieces between "-" that are integers count; none when
// there is none or the date cannot be represented.
std::optional<Date> partialDay(std::string_view text);

Date startOfDay(Date date);

// The start of the calendar interval containing `date` in the ISO 8601 calendar:
// weeks begin on Monday, quarters in January, April, July and October.
Date startOf(CalendarComponent component, Date date);

// The same local day and time `years` calendar years later (earlier when negative);
// 29 February becomes 28 February in a year without it.
Date addingYears(Date date, int years);

// `count` days, weeks or months later (earlier when negative), at the same local time; a
// month later from the 31st is the last day of a shorter month. None when the result cannot
// be represented.
std::optional<Date> adding(Date date, long long count, CalendarUnit unit);

// The local day "yyyy-MM-dd" `months` calendar months before `date`, the day of the month
// clamped to the end of a shorter month.
std::string monthsBefore(int months, Date date);

// Whole days from `from` to `to` as the local calendar counts them (a daylight-saving
// change in between does not cost a day).
long long wholeDaysBetween(Date from, Date to);

struct LocalFields {
    int year = 0;
    int month = 0;   // 1...12
    int day = 0;     // 1...31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalFields localFields(Date date);

// The local calendar day as "yyyy-MM-dd".
std::string isoDay(Date date);

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (negative before
// it), by the days-from-civil rule, without a time zone. The fields are taken as they are: a
// month or day out of its range is not checked, which the fixed-position date readers rely on.
long long daysFromCivil(long long year, long long month, long long day);

// The English name of month 1...12, in full ("January") or abbreviated to three letters
// ("Jan"); empty for any other number.
std::string_view monthName(int month);
std::string_view monthAbbreviation(int month);

}  // namespace calendar
}  // namespace zelt

#pragma once

// Timestamps in the text forms stored in the database and the record files.

#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/util/Clock.hpp"

namespace zelt::ISO {

// The current instant as "yyyy-MM-ddTHH:mm:ssZ" in UTC, whole seconds.
std::string now(const Clock& clock = systemClock());

// The calendar day of `instant` in the machine's local time zone, as "yyyy-MM-dd".
std::string day(Instant instant);

// `instant` as "yyyy-MM-ddTHH:mm:ssZ" in UTC; fractions of a second are dropped.
std::string dateTime(Instant instant);

// A point in time without a zone, given as seconds since 1970-01-01 00:00, as
// "yyyy-MM-ddTHH:mm:ss"; fractions of a second are dropped. Instants outside the years 1 to
// 9999 (or not finite) give the empty text.
std::string dateTimeWithoutZone(double secondsSince1970);

// "yyyy-MM-dd" with zero padding, locale-free; a negative number keeps its sign before the
// padded digits.
std::string dayText(long long year, long long month, long long day);

// The day `days` after 1970-01-01 (before it when negative) as "yyyy-MM-dd", proleptic Gregorian.
std::string dayAfterEpoch(long long days);

// Reads the internet date-time form only: "yyyy-MM-ddTHH:mm:ss" followed by "Z" or a
// "+HH:MM"/"-HH:MM" offset. Fractions of a second, a missing zone, other separators or
// out-of-range fields give nothing.
std::optional<Instant> parseDateTime(std::string_view text);

// Seconds since 1970 of "yyyy-MM-dd HH:mm:ss" followed by an optional zone ("+hhmm", "+hh:mm",
// "Z" or nothing, blanks around it ignored), read by fixed positions: the separators may be
// any byte and the fields are not range-checked; a zone that cannot be read counts as UTC.
// Reads the phone health export's dates and the ISO form they are stored in. Unlike
// `parseDateTime` it is lenient, and it is cheap enough for the export's hot path (no
// allocation for a date without a zone, no calendar library).
std::optional<double> epochSeconds(std::string_view text);

}  // namespace zelt::ISO

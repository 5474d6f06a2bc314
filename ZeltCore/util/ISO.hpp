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

// Reads the internet date-time form only: "yyyy-MM-ddTHH:mm:ss" followed by "Z" or a
// "+HH:MM"/"-HH:MM" offset. Fractions of a second, a missing zone, other separators or
// out-of-range fields give nothing.
std::optional<Instant> parseDateTime(std::string_view text);

}  // namespace zelt::ISO

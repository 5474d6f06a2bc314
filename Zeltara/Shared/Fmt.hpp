#pragma once

// Display text for stored values, the same on every screen and independent of the user's
// locale: "." as decimal point, U+202F between digit groups, English month abbreviations.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/util/Calendar.hpp"

namespace zeltara {

class Fmt final {
public:
    Fmt() = delete;

    static const std::map<std::string, std::string>& languageNames();

    // A whole number below 1e12 in magnitude as an integer, anything else to at most two
    // decimals; digits grouped.
    static std::string number(double value);
    // The decimals a value in `unit` has of its own: none for counted things, which are whole
    // (steps, flights, beats per minute); nothing for other units.
    static std::optional<int> unitDecimals(std::string_view unit);
    // A measured value in `unit`: at the unit's own decimals, else as `number` to at most two.
    static std::string measured(double value, std::string_view unit);
    // A difference of two values in `unit` as `signedText`, at the unit's own decimals.
    static std::string signedMeasured(double difference, std::string_view unit);
    // The integer digits of a number text grouped in threes with U+202F.
    static std::string grouped(std::string_view text);
    // A count with its noun, digits grouped: "1 result", "12 345 results" (the plural is
    // the noun with "s" unless given).
    static std::string counted(std::int64_t count, std::string_view singular, std::string_view plural = {});
    // The pages of documents waiting to be read, after their count: " (12 pages)", or
    // " (at least 12 pages)" where `uncounted` documents have no count of their pages, and
    // nothing where none has one.
    static std::string pagesWaiting(std::int64_t pages, std::int64_t uncounted);
    // A difference to two decimals behind "+", "−" (U+2212) or "±" (zero).
    static std::string signedText(double value);
    // A short chart-axis label ("15.3K" from ten thousand up).
    static std::string axis(double value);
    // A stored (possibly partial) ISO date as "5 Mar 2024", "Mar 2024"; "Undated" for none.
    static std::string date(const std::optional<std::string>& text);
    // A stored time as "5 Mar 2024, 07:30": its day as `date` writes it, then the clock time it
    // was stored with (the zone it was recorded in, as the screens list it); the day alone
    // where there is no time.
    static std::string dateTime(const std::optional<std::string>& text);
    // A stored (possibly partial) date as a local midnight: a year alone is 1 July, a year
    // and month the 15th.
    static std::optional<zelt::Date> chartDate(const std::optional<std::string>& text);
    // Apple Health unit spellings as shown ("count/min" is "bpm").
    static std::string unit(const std::optional<std::string>& unit, std::string_view type);
    // The readable circumstances of an Apple Health sample from its metadata JSON.
    static std::optional<std::string> healthContext(const std::optional<std::string>& metadata);
    // A document language code as a name; "—" for none.
    static std::string language(const std::optional<std::string>& code);
};

}  // namespace zeltara

#pragma once

// Reading a hand-kept measurement log's headers and cells: what a column holds, and the days,
// times and values its cells give. Pure functions; any thread may call them.

#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/tableimport/SpreadsheetCell.hpp"

namespace zelt::TableImport {

// A column's role and unit. Roles are "" (unused), "date", "time", "note", "blood pressure"
// (a systolic/diastolic pair per cell), "hb?" (heart rate or hemoglobin, decided by the other
// columns) or a measurement name under which readings are stored ("Weight", "Heart rate", ...).
struct Role {
    std::string role;
    std::string unit;
    bool operator==(const Role&) const = default;
};

struct DayAndTime {
    std::string day;                  // YYYY-MM-DD
    std::optional<std::string> time;  // HH:MM
    bool operator==(const DayAndTime&) const = default;
};

struct ValueAndUnit {
    double value = 0;
    std::string unit;  // possibly empty
    bool operator==(const ValueAndUnit&) const = default;
};

// The role a header gives its column; the first matching rule wins, so "Date and time" is a
// date column.
Role role(std::string_view header);

// Days, times and values are read from ASCII digits only; a match that touches a digit of
// another script gives nothing.

// A calendar day written as an ISO date (2024-03-05), day first with dots (5. 3. 2024) or with
// slashes (3/5/2024 month first, unless the first number is above 12). Days that do not exist
// (31.2.2024, 2023-02-29) and years outside 1900–2100 give nothing.
std::optional<std::string> textDay(std::string_view text);

// The first time of day in a text as HH:MM ("8:05" gives 08:05); with `atWordStart` the hour
// must begin a word, so the T of 2024-03-05T07:30 hides the time.
std::optional<std::string> timeIn(std::string_view text, bool atWordStart);

// The day and an optional time of day of a text or date cell; numbers are never days.
std::optional<DayAndTime> day(const Spreadsheet::Cell& cell);

// A finite value and the unit written after it ("72,5 kg" is 72.5 kg). Numbers written with
// two separators ("1,234.5") or with digits after a space ("1 234") are not understood.
std::optional<ValueAndUnit> number(const Spreadsheet::Cell& cell);

}  // namespace zelt::TableImport

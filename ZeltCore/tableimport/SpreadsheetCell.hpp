#pragma once

#include <string>
#include <variant>

namespace zelt::Spreadsheet {

// One cell of a spreadsheet table: text, a number, a point in time, or nothing.
struct Cell {
    enum class Kind { text, number, date, empty };

    // A point in time without a zone, as seconds since 1970-01-01 00:00 UTC.
    struct Date {
        double seconds = 0;
        bool operator==(const Date&) const = default;
    };

    std::variant<std::string, double, Date, std::monostate> value{std::monostate{}};

    static Cell text(std::string text) { return Cell{std::move(text)}; }
    static Cell number(double value) { return Cell{value}; }
    static Cell date(double secondsSince1970) { return Cell{Date{secondsSince1970}}; }
    static Cell empty() { return Cell{}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // Empty, or text of nothing but spaces and tabs.
    bool isEmpty() const;
    // The cell as text: the text itself, an integral number without a fraction, a date as
    // ISO::dateTimeWithoutZone, nothing for an empty cell.
    std::string string() const;

    bool operator==(const Cell&) const = default;
};

}  // namespace zelt::Spreadsheet

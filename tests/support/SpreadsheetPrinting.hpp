#pragma once

// Readable spreadsheet cells in test failures, and short names for the cells a test expects.

#include <ostream>
#include <string>
#include <utility>

#include "ZeltCore/tableimport/SpreadsheetCell.hpp"

namespace zelt::Spreadsheet {

inline void PrintTo(const Cell& cell, std::ostream* out) {
    switch (cell.kind()) {
        case Cell::Kind::text: *out << "text(\"" << cell.string() << "\")"; break;
        case Cell::Kind::number: *out << "number(" << cell.string() << ")"; break;
        case Cell::Kind::date: *out << "date(" << cell.string() << ")"; break;
        case Cell::Kind::empty: *out << "empty"; break;
    }
}

inline const Cell E = Cell::empty();
inline Cell T(std::string text) { return Cell::text(std::move(text)); }
inline Cell N(double value) { return Cell::number(value); }

}  // namespace zelt::Spreadsheet

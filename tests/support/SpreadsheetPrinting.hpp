#pragma once

// Readable spreadsheet cells in test failures.

#include <ostream>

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

}  // namespace zelt::Spreadsheet

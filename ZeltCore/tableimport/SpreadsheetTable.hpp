#pragma once

#include <string>
#include <vector>

#include "ZeltCore/tableimport/SpreadsheetCell.hpp"

namespace zelt::Spreadsheet {

// A named table of rows; rows need not have the same length.
struct Table {
    std::string name;
    std::vector<std::vector<Cell>> rows;

    bool operator==(const Table&) const = default;
};

}  // namespace zelt::Spreadsheet

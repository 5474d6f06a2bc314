#pragma once

// Reading a spreadsheet file (xlsx workbook, Numbers document, or delimited text) into named
// tables of cells, without interpreting headers, units or dates in text. Synchronous; keeps no
// state between calls, so any thread may call it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/tableimport/SpreadsheetCell.hpp"
#include "ZeltCore/tableimport/SpreadsheetLimits.hpp"
#include "ZeltCore/tableimport/SpreadsheetReadError.hpp"
#include "ZeltCore/tableimport/SpreadsheetTable.hpp"

namespace zelt::Spreadsheet {

using Rows = std::vector<std::vector<Cell>>;

// The file's extension exactly as written, without the dot; empty when there is none.
std::string extensionOf(const std::filesystem::path& file);

// The tables of the file, by its extension in any case: "xlsx", "numbers" (a file or a package
// folder), "csv", "tsv" or "txt". Throws ReadError (an unsupported extension, a workbook or
// document without tables, a part that cannot be read to its end, a limit passed) or
// FileError (delimited text that cannot be read or is not UTF-8).
std::vector<Table> tables(const std::filesystem::path& file, const Limits& limits = {});

// Delimited text: the separator (";", tab or ",", the most frequent on the first line, the
// earlier on a tie) splits fields; double quotes quote. Blank one-field lines are dropped,
// nothing is trimmed or converted. Throws ReadError only when a limit is passed.
Rows csvRows(std::string_view text, const Limits& limits = {});

// One table per worksheet part, named "Sheet 1", "Sheet 2", ... (SpreadsheetXLSX.cpp).
std::vector<Table> xlsxTables(const std::filesystem::path& file, const Limits& limits = {});

// One table per table of the document, a file or a package folder (SpreadsheetNumbers.cpp).
std::vector<Table> numbersTables(const std::filesystem::path& document, const Limits& limits = {});

}  // namespace zelt::Spreadsheet

/*
 * Keeps running totals of cells and text bytes for one read and turns a passed bound into a
 * ReadError that names it. The row and column checks compare a single figure and store nothing,
 * while the two spend calls add up over the life of the budget.
 */
#include "ZeltCore/tableimport/SpreadsheetLimits.hpp"

#include <string>

#include "ZeltCore/tableimport/SpreadsheetReadError.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::Spreadsheet {
namespace {

std::string count(std::uint64_t value) { return numbers::integer(static_cast<std::int64_t>(value)); }

std::string byteSize(std::uint64_t bytes) {
    // Only exact multiples of 1 << 20 are shown in MB: 134217728 becomes "128 MB", 1500000 stays
    // "1500000 bytes".
    const bool wholeMegabytes = bytes >= (1u << 20) && bytes % (1u << 20) == 0;
    return wholeMegabytes ? count(bytes >> 20) + " MB" : count(bytes) + " bytes";
}

}  // namespace

void CellBudget::checkRows(std::uint64_t rows) const {
    if (rows > limits_.rows) throwTooManyRows(limits_.rows);
}

void CellBudget::checkColumns(std::uint64_t columns) const {
    if (columns > limits_.columns) throwTooManyColumns(limits_.columns);
}

void CellBudget::spend(std::uint64_t cells) {
    // Compares by subtraction so a huge count can't wrap the sum; the first test keeps that
    // subtraction from going below zero. With a limit of 10 and 8 spent, 3 more fail because 8 >
    // 7, and spent_ stays at 8.
    if (cells > limits_.cells || spent_ > limits_.cells - cells) throwTooManyCells(limits_.cells);
    spent_ += cells;
}

void CellBudget::spendText(std::uint64_t bytes) {
    if (bytes > limits_.textBytes || textSpent_ > limits_.textBytes - bytes) throwTooMuchText(limits_.textBytes);
    textSpent_ += bytes;
}

void throwTooManyRows(std::uint64_t limit) {
    throw ReadError::unreadable("a table has more than " + count(limit) + " rows");
}

void throwTooManyColumns(std::uint64_t limit) {
    throw ReadError::unreadable("a row has more than " + count(limit) + " columns");
}

void throwTooManyCells(std::uint64_t limit) {
    throw ReadError::unreadable("the file holds more than " + count(limit) + " cells");
}

void throwTooLarge(std::uint64_t limitBytes) {
    throw ReadError::unreadable("its data is larger than " + byteSize(limitBytes));
}

void throwTooMuchText(std::uint64_t limitBytes) {
    throw ReadError::unreadable("the file holds more than " + byteSize(limitBytes) + " of text");
}

}  // namespace zelt::Spreadsheet

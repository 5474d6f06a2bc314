/*
 * Reads the tables of a spreadsheet into candidate logs and keeps the measurement log with the
 * most readings. For each table inspect looks for a header row; tableLog turns that row into
 * columns with roles and passes the rows below it to a LogBuilder, which writes dates, readings
 * and skipped cells straight into the log. The columns must be complete before the builder is
 * made, because it keeps pointers into them. A table without a date header can only serve as a
 * placeholder, so that the caller still gets a log to describe.
 */
#include "ZeltCore/tableimport/TableImport.hpp"

#include <cmath>
#include <set>

#include "ZeltCore/library/UnitNormalizer.hpp"
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "ZeltCore/tableimport/TableImportValues.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::TableImport {
namespace {

using Spreadsheet::Cell;
using Spreadsheet::Table;

constexpr std::size_t headerSearchRows = 6;

// The first row holding any cell with the date role wins, so title rows above the header are
// passed over.
std::optional<std::size_t> headerRow(const Table& table) {
    const std::size_t end = std::min(table.rows.size(), headerSearchRows);
    for (std::size_t r = 0; r < end; ++r) {
        for (const Cell& cell : table.rows[r]) {
            if (role(cell.string()).role == "date") return r;
        }
    }
    return std::nullopt;
}

// Its columns carry the first row's texts but no roles, so isMeasurementLog is false for it and
// summary reports that nothing suitable was found.
Log placeholder(const std::string& file, const Table& table) {
    Log log{file, table.name, {}};
    if (!table.rows.empty()) {
        for (std::size_t i = 0; i < table.rows[0].size(); ++i) {
            log.columns.push_back(Column{static_cast<std::int64_t>(i), table.rows[0][i].string(), "", ""});
        }
    }
    return log;
}

// Works in two passes, because the meaning of "hb?" depends on whether a blood pressure column
// stands anywhere in the header, even to the right of it. With "Date, Hb, BP" it becomes the heart
// rate; with "Date, Hb, Weight" it becomes hemoglobin.
std::vector<Column> columnsOf(const std::vector<Cell>& header) {
    std::vector<Column> columns;
    bool bloodPressure = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string text = header[i].string();
        const Role found = role(text);
        bloodPressure = bloodPressure || found.role.starts_with("Blood pressure") || found.role == "blood pressure";
        columns.push_back(Column{static_cast<std::int64_t>(i), std::string(text::trimBlanks(text)), found.role, found.unit});
    }
    // Filled only after "hb?" is settled: in "Date, Pulse, BP, Hb" the last column also turns into
    // a heart rate and is then dropped as the second one.
    std::set<std::string> met;
    for (Column& column : columns) {
        if (column.role == "hb?") {
            column.role = bloodPressure ? "Heart rate" : "Hemoglobin";
            column.unit = bloodPressure ? "bpm" : "";
        }
        // The first column of each role wins.
        if (!column.role.empty() && !met.insert(column.role).second) column.role.clear();
    }
    return columns;
}

const Column* firstWithRole(const std::vector<Column>& columns, std::string_view role) {
    for (const Column& column : columns) {
        if (column.role == role) return &column;
    }
    return nullptr;
}

// Null for a missing column as well as for a row shorter than the header, so callers need only one
// check.
const Cell* cellAt(const std::vector<Cell>& row, const Column* column) {
    if (!column || static_cast<std::size_t>(column->index) >= row.size()) return nullptr;
    return &row[static_cast<std::size_t>(column->index)];
}

// The time column's cell overrides the date cell's time when it holds one.
std::optional<std::string> timeOfDay(const Cell* cell, std::optional<std::string> fromDate) {
    if (!cell) return fromDate;
    if (cell->kind() == Cell::Kind::text) {
        const auto time = timeIn(std::get<std::string>(cell->value), false);
        return time ? time : fromDate;
    }
    if (cell->kind() == Cell::Kind::date) {
        // The text has the form YYYY-MM-DDTHH:MM, so the five characters from position 11 are the
        // time. Midnight counts here, whereas day() takes 00:00 in a date cell to mean that no
        // time was given.
        const std::string iso = cell->string();
        if (iso.size() >= 16) return iso.substr(11, 5);
    }
    return fromDate;
}

// The finite numbers between slashes and backslashes ("120/80", "120 \ 80").
std::vector<double> pairValues(const std::string& text) {
    // Pieces that are no number are dropped without an error; addPair judges the cell by how many
    // values remain.
    std::vector<double> values;
    for (const std::string& between : text::splitRuns(text, [](char32_t c) { return c != U'/' && c != U'\\'; })) {
        const auto value = numbers::parseDouble(text::trimBlanks(between));
        if (value && std::isfinite(*value)) values.push_back(*value);
    }
    return values;
}

// Holds a reference to the log and pointers to elements of its columns: the log must outlive the
// builder, and its columns must not be added to or removed meanwhile.
class LogBuilder final {
public:
    LogBuilder(Log& log) : log_(log) {
        date_ = firstWithRole(log.columns, "date");
        time_ = firstWithRole(log.columns, "time");
        note_ = firstWithRole(log.columns, "note");
    }

    void add(const std::vector<Cell>& row, std::int64_t number) {
        const Cell* dateCell = cellAt(row, date_);
        const auto found = dateCell ? day(*dateCell) : std::nullopt;
        // A row without a readable day, such as a blank or a totals row, leaves no trace, not even
        // in skipped.
        if (!found) return;
        ++log_.datedRows;
        // Days are YYYY-MM-DD, so comparing them as text orders them by time, and the rows may
        // come in any order.
        if (!log_.firstDate || found->day < *log_.firstDate) log_.firstDate = found->day;
        if (!log_.lastDate || found->day > *log_.lastDate) log_.lastDate = found->day;

        // What all readings of the row share; push copies it and fills in the name, value and
        // unit.
        Reading base{found->day, std::nullopt, "", 0, "", number, std::nullopt};
        if (const auto time = timeOfDay(cellAt(row, time_), found->time)) base.at = found->day + "T" + *time + ":00";
        if (const Cell* noteCell = cellAt(row, note_)) {
            std::string note(text::trimBlanks(noteCell->string()));
            if (!note.empty()) base.note = std::move(note);
        }
        for (const Column& column : log_.columns) {
            if (!isMeasurementRole(column.role)) continue;
            const Cell* cell = cellAt(row, &column);
            if (!cell || cell->isEmpty()) continue;
            // The lower-case role is the combined column, whose one cell yields two readings.
            if (column.role == "blood pressure") addPair(*cell, base);
            else addValue(*cell, column, base);
        }
    }

private:
    void addPair(const Cell& cell, const Reading& base) {
        const std::vector<double> values = pairValues(cell.string());
        // "120/80" gives 120 and 80; a lone "120" or "120/80/70" is reported as skipped, since
        // nothing tells which value is which.
        if (values.size() != 2) {
            log_.skipped.push_back("row " + numbers::integer(base.row) + ": \u201C" + cell.string() + "\u201D");
            return;
        }
        push(base, "Blood pressure systolic", values[0], "mmHg");
        push(base, "Blood pressure diastolic", values[1], "mmHg");
    }

    void addValue(const Cell& cell, const Column& column, const Reading& base) {
        const auto read = number(cell);
        if (!read) {
            log_.skipped.push_back("row " + numbers::integer(base.row) + ", " + column.header + ": \u201C" +
                                   cell.string() + "\u201D");
            return;
        }
        // A unit written in the cell beats the header's: "154 lb" under a kg column is read as
        // pounds.
        const std::string unit = read->unit.empty() ? column.unit : read->unit;
        const auto normalized = UnitNormalizer::normalize(column.role, read->value, unit);
        // A value that cannot be normalized is kept as it was read, with its own unit, rather than
        // lost.
        if (normalized && std::isfinite(normalized->value)) push(base, column.role, normalized->value, normalized->unit);
        else push(base, column.role, read->value, unit);
    }

    void push(const Reading& base, const std::string& name, double value, const std::string& unit) {
        Reading reading = base;
        reading.name = name;
        reading.value = value;
        reading.unit = unit;
        log_.readings.push_back(std::move(reading));
    }

    Log& log_;
    const Column* date_ = nullptr;
    const Column* time_ = nullptr;
    const Column* note_ = nullptr;
};

Log tableLog(const std::string& file, const Table& table, std::size_t header) {
    Log log{file, table.name, columnsOf(table.rows[header])};
    LogBuilder builder(log);
    for (std::size_t r = header + 1; r < table.rows.size(); ++r) {
        // Row numbers are 1-based: with the header at index 0, the first data row is number 2.
        builder.add(table.rows[r], static_cast<std::int64_t>(r + 1));
    }
    return log;
}

}  // namespace

Log inspect(const std::filesystem::path& file, const std::optional<std::string>& relativePath,
            const Spreadsheet::Limits& limits) {
    const std::vector<Table> tables = Spreadsheet::tables(file, limits);
    if (tables.empty()) throw Spreadsheet::ReadError::unreadable("the file has no tables");
    const std::string name = relativePath.value_or(file.filename().string());
    std::optional<Log> best;
    for (const Table& table : tables) {
        const auto header = headerRow(table);
        if (!header) {
            // Only the first table can become the placeholder, and any later table with a date
            // header replaces it.
            if (!best) best = placeholder(name, table);
            continue;
        }
        Log log = tableLog(name, table, *header);
        // On equal counts the earlier measurement log stays. A best without measurement columns
        // always gives way.
        if (!(best && best->isMeasurementLog() && best->readings.size() >= log.readings.size())) best = std::move(log);
    }
    // Never empty here: there is at least one table, and the first one always sets it.
    return *best;
}

}  // namespace zelt::TableImport

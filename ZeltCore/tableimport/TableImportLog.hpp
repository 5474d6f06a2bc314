#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelt::TableImport {

// One column of the chosen table's header row.
struct Column {
    std::int64_t index = 0;  // position in the header row and in every data row
    std::string header;      // the header cell's text without surrounding spaces
    std::string role;        // see role(); "" when the column is not used
    std::string unit;

    bool operator==(const Column&) const = default;
};

// One measurement read from a row.
struct Reading {
    std::string date;                // YYYY-MM-DD
    std::optional<std::string> at;   // YYYY-MM-DDTHH:MM:00 when the row has a time of day
    std::string name;                // "Weight", "Blood pressure systolic", ...
    double value = 0;
    std::string unit;
    std::int64_t row = 0;            // 1-based, counting every row of the table
    std::optional<std::string> note;

    bool operator==(const Reading&) const = default;
};

// What inspecting one spreadsheet found.
struct Log {
    std::string file;   // the library-relative path, else the file name
    std::string table;  // the chosen table's name
    std::vector<Column> columns;
    std::int64_t datedRows = 0;
    std::optional<std::string> firstDate;
    std::optional<std::string> lastDate;
    std::vector<Reading> readings;  // in row order, within a row in column order
    std::vector<std::string> skipped;  // one message per cell that held no readable value

    // A date column and at least one measurement column.
    bool isMeasurementLog() const;
    // One paragraph describing the log, as shown before importing and stored with the import.
    std::string summary() const;

    bool operator==(const Log&) const = default;
};

// Neither unused nor the date, time or note.
bool isMeasurementRole(const std::string& role);

}  // namespace zelt::TableImport

/*
 * Turns the columns, readings and counts of an import into the short texts of the sheet and the
 * activity line. The functions keep no state.
 */
#include "Zeltara/TableImport/TableImportTexts.hpp"

#include <cmath>

#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::tableimport {

ColumnChip columnChip(const zelt::TableImport::Column& column) {
    if (column.role.empty()) return {column.header + ": not used", false};
    // Only the header is lowered, so "Glucose" with the role "glucose" shows the header alone,
    // without arrow or unit.
    if (column.role == zelt::text::lower(column.header)) return {column.header, true};
    std::string text = column.header + " \u2192 " + column.role;
    if (!column.unit.empty()) text += " (" + column.unit + ")";
    return {text, true};
}

std::string timeCell(const zelt::TableImport::Reading& reading) {
    // "YYYY-MM-DDTHH:MM…": the hours and minutes after the "T".
    if (!reading.at || reading.at->size() <= 15 || (*reading.at)[10] != 'T') return {};
    // Characters 11 to 15, which the length check above guarantees: "T07:45:00" after the day
    // gives "07:45".
    return reading.at->substr(11, 5);
}

std::string valueCell(const zelt::TableImport::Reading& reading) {
    // Rounds to two decimals for display only: 5.4567 becomes 546 / 100 = 5.46.
    const double rounded = std::round(reading.value * 100) / 100;
    return Fmt::number(rounded) + " " + reading.unit;
}

std::string importButton(std::int64_t readings) {
    return "Import " + Fmt::counted(readings, "Reading");
}

std::string doneText(std::int64_t added, std::int64_t alreadyThere) {
    std::string text = "Imported " + Fmt::counted(added, "reading");
    // Zero leaves the bracket out; 1 takes "was", 2 takes "were".
    if (alreadyThere >= 1) text += " (" + Fmt::grouped(std::to_string(alreadyThere)) + (alreadyThere == 1 ? " was" : " were") + " already there from another log)";
    return text + ".";
}

std::string logLine(std::int64_t added, std::string_view filename) {
    return "Imported " + Fmt::counted(added, "reading") + " from " + std::string(filename) + ".";
}

}  // namespace zeltara::tableimport

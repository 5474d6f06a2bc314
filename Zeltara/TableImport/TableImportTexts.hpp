#pragma once

// The measurement-log import sheet's texts, computed from what inspecting and importing found.

#include <cstdint>
#include <string>
#include <string_view>

#include "ZeltCore/tableimport/TableImportLog.hpp"

namespace zeltara::tableimport {

// A column's chip: "Mood: not used", "Date", or "Tlak → blood pressure (mmHg)".
struct ColumnChip {
    std::string text;
    bool used = false;  // accent colour; secondary when not used

    bool operator==(const ColumnChip&) const = default;
};
ColumnChip columnChip(const zelt::TableImport::Column& column);

// The preview table's cells.
std::string timeCell(const zelt::TableImport::Reading& reading);
std::string valueCell(const zelt::TableImport::Reading& reading);

std::string importButton(std::int64_t readings);
// The line shown after a successful import.
std::string doneText(std::int64_t added, std::int64_t alreadyThere);
// The activity log's line after a successful import.
std::string logLine(std::int64_t added, std::string_view filename);

}  // namespace zeltara::tableimport

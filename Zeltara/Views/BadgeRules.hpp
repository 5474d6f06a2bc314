#pragma once

// Which statuses and flags get which colour, symbol and words in chips and badges.

#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/documents/DocRow.hpp"
#include "ZeltCore/store/IndexStatus.hpp"

namespace zeltara {

enum class StatusTone { green, blue, orange, red, secondary };

// "processed" green, "processing" blue, "new" orange, "failed" and "locked" red, else grey.
StatusTone statusTone(zelt::IndexStatus status);

// Whether a list shows a document's status chip: not once the document has been read, as a
// processed one has, or a spreadsheet imported as a measurement log, whose index status stays
// "unsupported" (processing does not read its type) while its readings are stored.
bool listsStatusChip(const zelt::DocRow& row);

struct FlagBadgeContent {
    std::string symbol;  // "arrow.up", "arrow.down" or "exclamationmark"
    std::string glyph;   // the symbol as a character of the text font: "↑", "↓" or "!"
    std::string word;
    bool operator==(const FlagBadgeContent&) const = default;
};

// Only the exact words "high", "low" and "abnormal" make a badge.
std::optional<FlagBadgeContent> flagBadge(const std::optional<std::string>& flag);

}  // namespace zeltara

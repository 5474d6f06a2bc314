#pragma once

#include <string_view>

#include "ZeltCore/util/EnumText.hpp"

namespace zelt {

// The status of a record file, stored as its raw text ("new", "unsupported", "processing",
// "processed", "failed", "locked", "missing"). The index adds "ignored" and "duplicate" to its
// own status column; they never appear in a record file.
enum class DocumentStatus { new_, unsupported, processing, processed, failed, locked, missing };

std::string_view toString(DocumentStatus status);
template <>
std::optional<DocumentStatus> parse<DocumentStatus>(std::string_view text);

}  // namespace zelt

#pragma once

#include <filesystem>
#include <string_view>

#include "ZeltCore/util/Clock.hpp"

namespace zelt {

// A free name beside the database file `database` for a copy of it kept under another name:
// its stem, "." and `label`, "-" and the UTC time of `clock` with "-" for ":" (no colon, which
// some drives refuse), then its extension: "health.pre-restore-2026-12-15T10-30-00Z.sqlite".
// A name is taken when it or its journal, write-ahead log or shared-memory file exists (a copy
// made within the same second): "-2", "-3", … go before the extension.
std::filesystem::path datedName(const std::filesystem::path& database, std::string_view label, const Clock& clock);

}  // namespace zelt

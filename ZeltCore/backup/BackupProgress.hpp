#pragma once

// The progress lines of the backup's operations that walk the manifest's entries.

#include <cstddef>
#include <string_view>

#include "ZeltCore/util/Progress.hpp"

namespace zelt::Backup {

// Reports `label` followed by "i/N…" (i of N entries) before the entry at position i is
// handled, when i is a multiple of 50.
void reportEntry(const Progress& progress, std::string_view label, std::size_t i, std::size_t count);

}  // namespace zelt::Backup

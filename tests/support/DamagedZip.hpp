#pragma once

// Zip archives damaged in place, as a failing disk or a bad copy leaves them: the archive's
// directory stays sound, so the archive opens and lists its entries, and only reading the
// damaged entry fails.

#include <filesystem>
#include <string_view>

namespace zelt::test {

// Overwrites the second half of the entry's stored (compressed) bytes, so that reading it
// fails past its first part. Throws std::runtime_error when the archive has no such entry.
void damageZipEntry(const std::filesystem::path& archive, std::string_view entry);

// Changes the checksum the archive records for the entry (in its local header and in the
// directory): its bytes inflate to their end but do not match it.
void breakZipEntryChecksum(const std::filesystem::path& archive, std::string_view entry);

}  // namespace zelt::test

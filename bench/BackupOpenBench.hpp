#pragma once

#include <filesystem>

namespace zelt::bench {

// Opening a backup's summary: its manifest read from the stream without writing its files
// (Backup::manifestOf), beside `zstd -dc | tar -tf -` on the very same compressed bytes, the
// two run alternately `pairs` times; prints the median ratio and its spread, and the same for
// the encrypted backup against the same pipe. Files are made in `work` and removed.
void timeOpeningBackups(const std::filesystem::path& plain, const std::filesystem::path& encrypted,
                        const std::filesystem::path& work, int pairs = 7);

}  // namespace zelt::bench

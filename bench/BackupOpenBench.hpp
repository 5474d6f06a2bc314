#pragma once

#include <filesystem>

namespace zelt::bench {

// Opening a backup's summary: its manifest read from the stream without writing its files
// (Backup::manifestOf), beside `zstd -dc | tar -tf -` on the very same compressed bytes, the
// two run alternately `pairs` times; prints the median ratio and its spread, and the same for
// the encrypted backup against the same pipe. Files are made in `work` and removed.
void timeOpeningBackups(const std::filesystem::path& plain, const std::filesystem::path& encrypted,
                        const std::filesystem::path& work, int pairs = 7);

// A crafted backup of about 40 KB: 4,000 empty files with paths of about 4,000 bytes, and a
// manifest of 97 MB of compressible text (what a limit of 6 bytes per path byte would let
// through). Opening it in a child process must be refused; prints the time that took and
// the memory it needed at most. Goal: under 1 s and 100 MB. The file is made in `work` and
// removed.
void timeRefusingCraftedBackup(const std::filesystem::path& work);

}  // namespace zelt::bench

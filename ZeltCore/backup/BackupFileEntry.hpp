#pragma once

#include <cstdint>
#include <string>

namespace zelt::Backup {

// One file of a backup, relative to its "Medical" folder.
struct FileEntry {
    std::string path;  // components joined by "/", no leading slash
    std::int64_t size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits

    bool operator==(const FileEntry&) const = default;
};

}  // namespace zelt::Backup

#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "ZeltCore/util/JSONFields.hpp"

namespace zelt::Backup {

// One file of a backup, relative to its "Medical" folder.
struct FileEntry {
    std::string path;  // components joined by "/", no leading slash
    std::int64_t size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits

    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("path", &FileEntry::path),
            jsonField("size", &FileEntry::size),
            jsonField("sha256", &FileEntry::sha256),
        };
    }

    bool operator==(const FileEntry&) const = default;
};

}  // namespace zelt::Backup

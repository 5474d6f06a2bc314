#pragma once

#include <filesystem>
#include <variant>

namespace zelt {
class Library;
}

namespace zelt::Backup {

// Restore the whole backup into this folder.
struct NewFolder {
    std::filesystem::path folder;
    bool operator==(const NewFolder&) const = default;
};

// Add what is missing to this open (writing) library.
struct MergeInto {
    Library* library = nullptr;
    bool operator==(const MergeInto&) const = default;
};

using RestoreMode = std::variant<NewFolder, MergeInto>;

}  // namespace zelt::Backup

#pragma once

#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A backup file that cannot be written or read: not a backup file at all, the wrong password,
// damaged bytes (a chunk failing its authentication, a broken compressed stream, an unsafe
// entry), or the file system's refusal.
class BackupImageError final : public Error {
public:
    enum class Kind { notABackupFile, wrongPassword, damaged, io };

    BackupImageError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace zelt

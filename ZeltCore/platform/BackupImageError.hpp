#pragma once

#include <cerrno>
#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A backup file that cannot be written or read: not a backup file at all, the wrong password,
// damaged bytes (a chunk failing its authentication, a broken compressed stream, an unsafe
// entry), a full disk, or another refusal of the file system.
class BackupImageError final : public Error {
public:
    enum class Kind { notABackupFile, wrongPassword, damaged, noSpace, io };

    BackupImageError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

    // The kind of a failed write: a full disk or an exhausted quota is told apart, as its
    // remedy differs from that of a failing drive.
    static Kind kindOf(int error) { return error == ENOSPC || error == EDQUOT ? Kind::noSpace : Kind::io; }

private:
    Kind kind_;
};

}  // namespace zelt

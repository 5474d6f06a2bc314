#pragma once

#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zelt::Backup {

// The backup's own failures; what() is the message the user reads.
class BackupError final : public Error {
public:
    enum class Kind { hdiutil, notABackup, wrongPassword, destinationInsideLibrary, unsafePath };

    // "Backup file tool failed: " followed by `message`.
    static BackupError hdiutil(const std::string& message);
    static BackupError notABackup();
    static BackupError wrongPassword();
    static BackupError destinationInsideLibrary();
    // A manifest entry that would lead outside the restore's target.
    static BackupError unsafePath(const std::string& path);

    Kind kind() const { return kind_; }

private:
    BackupError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}
    Kind kind_;
};

}  // namespace zelt::Backup

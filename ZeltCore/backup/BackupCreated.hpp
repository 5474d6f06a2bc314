#pragma once

#include <optional>
#include <vector>

#include "ZeltCore/backup/BackupLeftOut.hpp"
#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt::Backup {

// A backup that was written: its manifest, and what it had to leave out (then it is whole
// but incomplete: the manifest lists only what it holds), or that the database it holds is the
// damaged file as it was on disk.
struct Created {
    Manifest manifest;
    std::vector<LeftOut> leftOut;  // in the order met
    bool damagedDatabase = false;
    // Where the database itself reads whole and what is damaged is its journal or write-ahead
    // log (held beside it as it was): which one.
    std::optional<DatabaseError::Companion> damagedCompanion;
    // The database it holds is the file a writer that stopped left, with its journal, both as
    // they were on disk; a copy of them played back read whole. No damage: a restore plays the
    // journal back.
    bool leftUnfinished = false;

    bool operator==(const Created&) const = default;
    bool complete() const { return leftOut.empty() && !damagedDatabase; }
};

}  // namespace zelt::Backup

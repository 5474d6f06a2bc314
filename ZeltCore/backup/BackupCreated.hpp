#pragma once

#include <vector>

#include "ZeltCore/backup/BackupLeftOut.hpp"
#include "ZeltCore/backup/BackupManifest.hpp"

namespace zelt::Backup {

// A backup that was written: its manifest, and what it had to leave out (then it is whole
// but incomplete: the manifest lists only what it holds), or that the database it holds is the
// damaged file as it was on disk.
struct Created {
    Manifest manifest;
    std::vector<LeftOut> leftOut;  // in the order met
    bool damagedDatabase = false;

    bool operator==(const Created&) const = default;
    bool complete() const { return leftOut.empty() && !damagedDatabase; }
};

}  // namespace zelt::Backup

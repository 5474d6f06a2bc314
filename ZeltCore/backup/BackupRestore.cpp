#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "ZeltCore/backup/BackupLanding.hpp"
#include "ZeltCore/backup/BackupProgress.hpp"
#include "ZeltCore/backup/BackupRestoreSteps.hpp"
#include "ZeltCore/library/DamagedDatabase.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/LockedTemporary.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

// The backup's folders that hold no file (a mail store's empty "new" and "tmp") belong to the
// tree as much as its files. Something else already at a folder's place is left as it is; a
// folder that cannot be made is named, unless a file in it was named already.
void restoreFolders(const fs::path& medical, const fs::path& target, Report& report, const std::stop_token& stop) {
    std::error_code error;
    fs::recursive_directory_iterator it(medical, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        throwIfCancelled(stop);
        std::error_code typeError;
        if (!fs::is_directory(it->symlink_status(typeError))) continue;
        const std::string relative = it->path().lexically_relative(medical).generic_string();
        if (!BackupImage::isSafePath(relative)) continue;
        const fs::path folder = target / relative;
        std::error_code made;
        fs::create_directories(folder, made);
        if (!made || fs::exists(fs::symlink_status(folder, typeError))) continue;
        const bool named = std::any_of(report.notRestored.begin(), report.notRestored.end(),
                                       [&](const NotRestored& missing) { return missing.path.starts_with(relative + "/"); });
        if (named) continue;
        const NotRestored missing{relative, true, NotRestored::reasonFor(made)};
        log::write(missing.logLine(made.message()));
        report.notRestored.push_back(missing);
    }
    if (error) throw fs::filesystem_error("cannot read", medical, error);
}

// A journal, write-ahead log or shared-memory file of the library's database, which only a
// backup of a damaged database holds.
bool isRestoredDatabaseCompanion(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (path == "Zelt/Data/health.sqlite" + std::string(suffix)) return true;
    return false;
}

void restoreIntoFolder(const fs::path& target, const Manifest& manifest, const fs::path& medical, Report& report,
                       const Progress& progress, const std::stop_token& stop) {
    fs::create_directories(target);
    Landing landing(target);
    const std::string database = LibraryPaths(target).relative(LibraryPaths(target).databasePath());
    bool databasePlaced = false;
    std::vector<const FileEntry*> companions;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        throwIfCancelled(stop);
        const FileEntry& entry = manifest.files[i];
        if (isRestoredDatabaseCompanion(entry.path)) {
            companions.push_back(&entry);
            continue;
        }
        reportEntry(progress, "Restoring ", i, manifest.files.size());
        const std::int64_t before = report.restored;
        placeFile(entry, medical / entry.path, target / entry.path, report, landing);
        if (entry.path == database) databasePlaced = report.restored > before;
    }
    // A journal or write-ahead log is played into the database beside it when that is opened:
    // placed only beside the database it came with, never beside one that was there already.
    for (const FileEntry* companion : companions) {
        if (databasePlaced) {
            placeFile(*companion, medical / companion->path, target / companion->path, report, landing);
            continue;
        }
        const NotRestored missing{companion->path, false, "the database it belongs to was not restored with it"};
        log::write("Restore: not restored " + missing.description());
        report.notRestored.push_back(missing);
    }
    restoreFolders(medical, target, report, stop);
    const bool placed = std::none_of(report.notRestored.begin(), report.notRestored.end(),
                                     [&](const NotRestored& missing) { return missing.path == database; });
    report.databaseAction = placed ? "restored with the files" : "not restored";
}

// The mark of a set-aside under way in the library that was backed up (an earlier version's
// backups hold it) names files of that library, not of this one.
bool isSetAsideMark(const std::string& path) { return path == "Zelt/Data/" + std::string(DamagedDatabase::markName); }

// The folders made for a new-folder restore, removed again (when still empty) should the
// backup not open at all.
class NewFolders final {
public:
    explicit NewFolders(const fs::path& folder) {
        std::error_code error;
        for (fs::path at = fs::absolute(folder); !at.empty() && !fs::exists(fs::symlink_status(at, error));
             at = at.parent_path()) {
            made_.push_back(at);
            if (at == at.parent_path()) break;
        }
        fs::create_directories(folder);
    }
    void removeIfEmpty() const {
        std::error_code ignored;
        for (const fs::path& folder : made_) fs::remove(folder, ignored);  // only an empty folder goes
    }

private:
    std::vector<fs::path> made_;  // deepest first
};

}  // namespace

bool matchesItsChecksum(const FileEntry& entry, const fs::path& source) {
    try {
        return Library::sha256(source) == entry.sha256;
    } catch (const fs::filesystem_error&) {
        // Unreadable in the backup's own folder: not the file the list promises either.
        return false;
    }
}

void placeFile(const FileEntry& entry, const fs::path& source, const fs::path& destination, Report& report,
               Landing& landing) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(destination, error))) {
        try {
            if (Library::sha256(destination) == entry.sha256) {
                ++report.skippedSame;
                return;
            }
        } catch (const fs::filesystem_error&) {
            // An unreadable file is left as it is, like one that differs.
        }
        report.conflicts.push_back(entry.path);
        return;
    }
    const auto notRestored = [&](const std::string& reason, const std::string& why) {
        const NotRestored missing{entry.path, false, reason};
        log::write(missing.logLine(why));
        report.notRestored.push_back(missing);
    };
    // Only a file is ever placed: a manifest naming a folder of the backup does not bring
    // that folder's contents along unchecked.
    if (!fs::is_regular_file(fs::symlink_status(source, error))) {
        notRestored(NotRestored::missingReason(entry.path), "not a file in the backup");
        return;
    }
    // What is placed is what the backup's list promises, or nothing: a file whose bytes
    // disagree with its checksum (a damaged or altered backup) is named instead.
    if (!matchesItsChecksum(entry, source)) {
        notRestored(std::string(NotRestored::mismatchReason), "its SHA-256 differs from the manifest's");
        return;
    }
    std::error_code failed;
    fs::create_directories(destination.parent_path(), failed);
    if (!failed) {
        // The backup's files were extracted for this restore alone and on this drive where
        // possible, so moving them is the copy; across drives they land on the target's drive
        // first. Neither ever replaces a file that appeared meanwhile.
        int result = renameNoReplace(source, destination);
        try {
            if (result == EXDEV) result = landing.place(source, destination);
        } catch (const fs::filesystem_error& copy) {
            result = copy.code().value();
        }
        if (result == EEXIST) {
            report.conflicts.push_back(entry.path);
            return;
        }
        failed = std::error_code(result, std::generic_category());
    }
    if (!failed) {
        ++report.restored;
        return;
    }
    // No room is no room for the next file either: the restore ends there.
    if (BackupError::isDiskFull(failed)) throw BackupError::diskFull(destination.parent_path().string());
    notRestored(NotRestored::reasonFor(failed), failed.message());
}

Report restore(const fs::path& image, const std::optional<std::string>& password, const RestoreMode& mode,
               const Progress& progress, std::stop_token stop, const Clock& clock) {
    const auto* newFolder = std::get_if<NewFolder>(&mode);
    const auto* mergeInto = std::get_if<MergeInto>(&mode);
    // The backup is extracted on the target's drive: into the new folder itself, or into the
    // library's own data folder, where leftovers of a killed restore are looked for again.
    std::optional<NewFolders> made;
    fs::path near;
    if (newFolder) {
        made.emplace(newFolder->folder);
        near = fs::absolute(newFolder->folder);
    } else {
        const LibraryPaths& paths = mergeInto->library->paths();
        near = paths.dataDir();
        LockedTemporary::removeStale(paths.root(), restorePrefix);  // where merges once extracted
    }
    try {
        return withMounted(
            image, password,
            [&](const fs::path& mount) {
                Manifest manifest = readManifest(mount);
                // A hostile manifest must not place files outside the target: refused before
                // anything is copied.
                for (const FileEntry& entry : manifest.files)
                    if (!BackupImage::isSafePath(entry.path)) throw BackupError::unsafePath(entry.path);
                std::erase_if(manifest.files, [](const FileEntry& entry) {
                    if (!isSetAsideMark(entry.path)) return false;
                    log::write("Restore: passed over " + entry.path + ", the mark of a set-aside in the library that "
                               "was backed up");
                    return true;
                });
                Report report;
                const fs::path medical = mount / "Medical";
                if (newFolder)
                    restoreIntoFolder(newFolder->folder, manifest, medical, report, progress, stop);
                else
                    merge(*mergeInto->library, manifest, medical, report, progress, stop, clock);
                return report;
            },
            near, stop);
    } catch (...) {
        if (made) made->removeIfEmpty();
        throw;
    }
}

}  // namespace zelt::Backup

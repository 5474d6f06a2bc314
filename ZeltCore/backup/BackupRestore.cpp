#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "ZeltCore/backup/BackupProgress.hpp"
#include "ZeltCore/backup/BackupRestoreSteps.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

void restoreIntoFolder(const fs::path& target, const Manifest& manifest, const fs::path& medical, Report& report,
                       const Progress& progress, const std::stop_token& stop) {
    fs::create_directories(target);
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        throwIfCancelled(stop);
        const FileEntry& entry = manifest.files[i];
        reportEntry(progress, "Restoring ", i, manifest.files.size());
        placeFile(entry, medical / entry.path, target / entry.path, report);
    }
    report.databaseAction = "restored with the files";
}

// A journal or write-ahead log beside the database would be played back into it the next
// time it is opened: a backup never holds one, and one that lists it is not trusted.
bool isDatabaseCompanion(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (path == "Zelt/Data/health.sqlite" + std::string(suffix)) return true;
    return false;
}

}  // namespace

void placeFile(const FileEntry& entry, const fs::path& source, const fs::path& destination, Report& report) {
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
    // Only a file is ever placed: a manifest naming a folder of the backup does not bring
    // that folder's contents along unchecked.
    if (!fs::is_regular_file(fs::symlink_status(source, error)))
        throw fs::filesystem_error("not a file in the backup", source, std::make_error_code(std::errc::invalid_argument));
    fs::create_directories(destination.parent_path());
    // The backup's files were extracted for this restore alone and on this drive where
    // possible, so moving them is the copy; across drives they are copied under a temporary
    // name first. Neither ever replaces a file that appeared meanwhile.
    int result = renameNoReplace(source, destination);
    if (result == EXDEV) {
        std::string pattern = (destination.parent_path() / ".zelt-restore-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw fs::filesystem_error("cannot copy to", destination, std::error_code(errno, std::generic_category()));
        ::close(fd);
        try {
            fs::copy_file(source, pattern, fs::copy_options::overwrite_existing);
            fs::permissions(pattern, fs::status(source).permissions());
        } catch (...) {
            fs::remove(pattern, error);
            throw;
        }
        result = renameNoReplace(pattern, destination);
        if (result != 0) fs::remove(pattern, error);
    }
    if (result != 0) throw fs::filesystem_error("cannot restore", destination, std::error_code(result, std::generic_category()));
    ++report.restored;
}

Report restore(const fs::path& image, const std::optional<std::string>& password, const RestoreMode& mode,
               const Progress& progress, std::stop_token stop, const Clock& clock) {
    const auto* newFolder = std::get_if<NewFolder>(&mode);
    const auto* mergeInto = std::get_if<MergeInto>(&mode);
    const fs::path near = newFolder ? fs::absolute(newFolder->folder) : mergeInto->library->paths().root();
    return withMounted(
        image, password,
        [&](const fs::path& mount) {
            const Manifest manifest = readManifest(mount);
            // A hostile manifest must not place files outside the target: refused before
            // anything is copied.
            for (const FileEntry& entry : manifest.files)
                if (!BackupImage::isSafePath(entry.path) || isDatabaseCompanion(entry.path))
                    throw BackupError::unsafePath(entry.path);
            Report report;
            const fs::path medical = mount / "Medical";
            if (newFolder)
                restoreIntoFolder(newFolder->folder, manifest, medical, report, progress, stop);
            else
                merge(*mergeInto->library, manifest, medical, report, progress, stop, clock);
            return report;
        },
        near, stop);
}

}  // namespace zelt::Backup

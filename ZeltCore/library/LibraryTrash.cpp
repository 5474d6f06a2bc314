// Moving documents to the Trash with their record folders and index rows.

#include <sys/stat.h>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/platform/Trash.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

bool entryExists(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// A document's file is never a folder: a stored path that names one moves nothing.
bool fileExists(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool isRefusal(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
           code == std::errc::read_only_file_system;
}

}  // namespace

void Library::moveToTrash(const fs::path& item) {
    try {
        trash::moveToTrash(item);
    } catch (const fs::filesystem_error& error) {
        if (isRefusal(error.code())) throw ManagementError::trashDenied(item.filename().string(), error.code().message());
        throw;
    }
}

void Library::trash(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        const auto record = loadRecord(id);
        if (!record) continue;
        if (const auto file = documentFile(*record); file && fileExists(*file)) moveToTrash(*file);
        const fs::path folder = paths_.recordDir(id);
        if (entryExists(folder)) moveToTrash(folder);

        db_.transaction([&] {
            deleteDocumentRows(id);
            db_.run("DELETE FROM file_cache WHERE path = ?", {record->path});
        });

        // The versions of a trashed document become ordinary documents again.
        for (const std::string& version : versions(id)) {
            auto versionRecord = loadRecord(version);
            if (!versionRecord) continue;
            versionRecord->user.duplicateOf.reset();
            write(*versionRecord, recordURL(version));
            index(version);
        }
    }
}

}  // namespace zelt

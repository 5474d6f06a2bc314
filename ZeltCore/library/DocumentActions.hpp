#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {

class Curation;
class Database;
class Indexer;
class LibraryPaths;
class RecordStore;

// What the user does to a document's file: a tidy new name, unlocking a protected PDF, moving
// it to the Trash.
//
// Threads: any thread. Each document is changed under its lock (RecordStore::locks), which
// is held from reading its record until its rows are re-indexed.
class DocumentActions final {
public:
    DocumentActions(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer,
                    Curation& curation);
    DocumentActions(const DocumentActions&) = delete;
    DocumentActions& operator=(const DocumentActions&) = delete;

    // A tidy file name from the document's date and title ("2023-0412-blood-count.pdf");
    // nothing when none can be made. Never throws.
    std::optional<std::string> suggestedFilename(std::string_view id);
    // Renames the document's file in its folder, keeping its extension, and returns its new
    // relative path. Never replaces another file. Throws ManagementError (notFound,
    // invalidName, exists), std::filesystem::filesystem_error, or a write or index failure.
    std::string rename(std::string_view id, std::string_view newName);
    // Stores the settings and answers where the secrets went, as Settings::save does.
    using SettingsSaver = std::function<SecretsPlace(const Settings&)>;
    // Opens the document's PDF with `password`; on success remembers the password in
    // `settings` (saving them through `save`, Settings::save when empty), records the page
    // count and turns "locked" into "new". Answers where a newly saved password went (also
    // set as `settings.secretsPlace`); none when nothing was saved (a blank password, or one
    // saved before). Throws ManagementError (notFound, wrongPassword), RenderError
    // (unreadable), or a settings, write or index failure.
    std::optional<SecretsPlace> unlock(std::string_view id, const std::string& password, Settings& settings,
                                       const SettingsSaver& save = {});
    // Moves each document's file and record folder to the Trash, deletes its rows and turns
    // its versions back into ordinary documents, one progress step per document. Identifiers
    // without a readable record are skipped; the first failure ends the operation, and so
    // does Stop (Cancelled) between documents; the documents before stay trashed.
    void trash(const std::vector<std::string>& ids, const Progress& progress = {}, std::stop_token stop = {});
    // Moves a file or folder to the user's Trash. Throws ManagementError (trashDenied) when the
    // system refuses the move, std::filesystem::filesystem_error otherwise.
    static void moveToTrash(const std::filesystem::path& item);

private:
    const LibraryPaths& paths_;
    Database& db_;
    const RecordStore& records_;
    Indexer& indexer_;
    Curation& curation_;
};

}  // namespace zelt

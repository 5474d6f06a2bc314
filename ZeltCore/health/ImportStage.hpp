#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <string_view>

#include "ZeltCore/platform/LockedTemporary.hpp"
#include "ZeltCore/store/Database.hpp"

namespace zelt {
class LibraryPaths;
}

namespace zelt::health {

// Where an import keeps its day rows, and its samples when they do not go to a shadow table
// (ImportShadow), until its last step: a private database file in the library's Data folder
// (".zelt-health-import-XXXXXX", owner-only, named as every temporary of ours is, so that
// backups leave it out) with health_samples and health_daily tables made by the library's own
// statements for them. The library's database is not written for it while the export is read,
// so its readers and writers never wait for the reading; the import's last step copies each
// staged table into the library in one statement, which for a table emptied by a full import
// copies its rows and index entries as they are. The file is held under LockedTemporary's lock
// while the import runs: the next open tells a killed import's leftovers by their stage no
// longer being held.
//
// The stage's file keeps its journal in memory and does not wait for the disk: it is thrown
// away, never repaired, after a failure, a Stop or a kill.
//
// Threads: `db()` is used by one thread at a time (the import's writer thread while the export
// is read); everything else by the thread that made the stage.
class ImportStage final {
public:
    static constexpr std::string_view prefix = ".zelt-health-import-";

    // Creates the file in the Data folder and, from `library`'s schema, its tables and their
    // indexes. Throws std::filesystem::filesystem_error or DatabaseError.
    ImportStage(const LibraryPaths& paths, Database& library);
    // Closes and removes the file.
    ~ImportStage();
    ImportStage(const ImportStage&) = delete;
    ImportStage& operator=(const ImportStage&) = delete;

    // The stage's own connection, open until `close`.
    Database& db() { return *db_; }
    // Closes the stage's connection once everything is staged; the file stays for `copyInto`.
    void close() { db_.reset(); }

    // Copies the staged samples into `library`'s health_samples, in the order staged, inside
    // `library`'s open transaction and the body of `attachedTo`; returns how many rows the table
    // gained. Rows whose key the table holds already are left out, as "INSERT OR IGNORE" leaves
    // them. Staged rows carry `stagedImportId`; they are stored with `importId`. Throws
    // DatabaseError.
    std::int64_t copySamples(Database& library, std::int64_t stagedImportId, std::int64_t importId) const;
    // Likewise the staged day rows into health_daily, each replacing the row of its day and type.
    void copyDaily(Database& library) const;

    // Runs `body` with the closed stage attached to `library` as "stage" (Database::withAttached).
    void attachedTo(Database& library, const std::function<void()>& body) const;

    // Removes the stages of imports that a kill or a crash cut off. Never throws.
    static void removeStale(const LibraryPaths& paths);
    // Whether a stage is still there after `removeStale`: an import runs, in this process or another.
    static bool anyHeld(const LibraryPaths& paths);

private:
    LockedTemporary file_;
    // Declared after the file: closed before the file's lock goes.
    std::optional<Database> db_;
};

}  // namespace zelt::health

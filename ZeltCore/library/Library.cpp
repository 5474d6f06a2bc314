#include "ZeltCore/library/Library.hpp"

#include "ZeltCore/library/DamagedDatabase.hpp"
#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/UncheckedDatabaseError.hpp"
#include "ZeltCore/store/Schema.hpp"

namespace zelt {

namespace fs = std::filesystem;

LibraryPaths Library::prepared(LibraryPaths paths, bool readOnly) {
    if (readOnly) {
        // A read-only connection reads a write-ahead log beside the database with it, and a
        // database beside a journal that SQLite passes over: neither is read where it is damage.
        if (std::optional<DatabaseError> damage = DatabaseCheck::besideARead(paths.databasePath())) throw *damage;
        return paths;
    }
    // The records folder must exist before the database opens beside it. A damaged database's
    // set-aside that was cut off is finished first: SQLite would take its journal, left under
    // the database's name, for the new database's.
    fs::create_directories(paths.recordsDir());
    DamagedDatabase::finishCutOff(paths);
    // The writing connection's first read would delete a damaged database's journal, and its
    // close the write-ahead log: the damage is found before, and nothing of the file is touched.
    const DatabaseCheck::Result check = DatabaseCheck::of(paths.databasePath(), DatabaseCheck::Depth::schema);
    if (check.finding == DatabaseCheck::Finding::damaged) throw *check.failure;
    // What the check could not look at is not played back unchecked.
    if (check.finding == DatabaseCheck::Finding::uncopied) throw UncheckedDatabaseError(paths.dataDir(), check.copyFailure);
    return paths;
}

Library::Library(LibraryPaths paths, bool readOnly)
    : paths_(prepared(std::move(paths), readOnly)),
      db_(paths_.databasePath(), readOnly),
      recordLocks_(RecordLocks::forFolder(paths_.recordsDir())),
      records_(paths_, recordLocks_),
      indexer_(paths_, db_, records_),
      freshness_(paths_, db_, records_, indexer_),
      rebuilder_(paths_, db_, records_, indexer_),
      imaging_(paths_, db_),
      scanner_(paths_, db_, records_, indexer_, imaging_),
      curation_(db_, records_, indexer_),
      actions_(paths_, db_, records_, indexer_, curation_) {
    if (!readOnly) {
        Schema::migrate(db_);
        rebuilder_.finishUnfinished();
    }
}

void Library::rebuildIndex(const Progress& progress, std::stop_token stop) {
    rebuildIndex([this, &progress, stop] { scan(systemClock(), progress, stop); }, progress, stop);
}

void Library::rebuildIndex(const std::function<void()>& lastStep, const Progress& progress, std::stop_token stop) {
    rebuilder_.reindexAll(false, progress, std::move(stop));
    if (lastStep) lastStep();
}

}  // namespace zelt

// Rebuilder: library-wide work on the derived index.

#include "ZeltCore/library/Rebuilder.hpp"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/store/SearchIndex.hpp"
#include "ZeltCore/store/TransactionBatch.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

fs::path rebuildMarkOf(const LibraryPaths& paths) { return paths.dataDir() / "index-rebuild-unfinished"; }

}  // namespace

Rebuilder::Rebuilder(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer)
    : paths_(paths), db_(db), records_(records), indexer_(indexer) {}

void Rebuilder::reindexAll(bool passOverFailures, const Progress& progress, std::stop_token stop) {
    // The mark stays until the index is whole again: a rebuild that is cut off (the program
    // killed, a document failing, a Stop) is finished by the next writing open. Written in
    // place: a write cut off leaves no temporary beside it.
    // Listed before anything is cleared: a folder that cannot be listed leaves the index as it is.
    const std::vector<std::string> ids = records_.allRecordIDs();
    writeFileInPlace(mark(), "");
    Schema::clearIndex(db_);
    const MailImport::Rules rules = MailImport::State::load(paths_).rules;
    const auto total = static_cast<std::int64_t>(ids.size());
    {
        TransactionBatch batch(db_);
        std::int64_t done = 0;
        for (const std::string& id : ids) {
            throwIfCancelled(stop);
            try {
                indexer_.index(id, rules);
            } catch (const DatabaseError&) {
                // The document's savepoint was undone; the documents before it stay.
                if (!passOverFailures) throw;
            }
            batch.unitDone();
            reportProgress(progress, ++done, total, "Indexing documents");
        }
        batch.commit();
    }
    throwIfCancelled(stop);
    indexer_.propagateAboutOther();
    // Whole only when searching it works: FTS5's own check, which SQLite's does not make.
    if (std::optional<DatabaseError> damage = SearchIndex::damage(db_)) throw *std::move(damage);
    std::error_code ignored;
    fs::remove(mark(), ignored);
}

fs::path Rebuilder::mark() const { return rebuildMarkOf(paths_); }

bool Rebuilder::unfinished(const LibraryPaths& paths) {
    std::error_code error;
    return fs::exists(rebuildMarkOf(paths), error);
}

void Rebuilder::requestOnNextOpen(const LibraryPaths& paths) { writeFileInPlace(rebuildMarkOf(paths), ""); }

void Rebuilder::withdrawRequest(const LibraryPaths& paths) {
    std::error_code ignored;
    fs::remove(rebuildMarkOf(paths), ignored);
}

void Rebuilder::finishUnfinished() {
    if (!unfinished(paths_)) return;
    try {
        // Opening must not fail for it: a document that fails again is passed over (it has no
        // rows, as after any failed indexing), and a failure of the whole leaves the mark.
        reindexAll(true);
    } catch (const std::exception&) {
    }
}

}  // namespace zelt

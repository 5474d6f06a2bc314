#include "ZeltCore/library/LibrarySession.hpp"

#include <cassert>
#include <exception>
#include <functional>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ReaderPool.hpp"
#include "ZeltCore/library/Rebuilder.hpp"
#include "ZeltCore/library/ScanSummary.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt {
namespace {

// Whether the index lists any document. An index that lists none while the library has records
// lost its rows with its database (moved away, made anew, emptied).
bool listsDocuments(Database& db) { return db.scalar("SELECT EXISTS (SELECT 1 FROM documents)", {}) != 0; }

// Whether a read-only session can serve the library's database file as it is: a database of
// this version that can be read (no journal left to roll back), no index rebuild cut off.
bool servesAsItIs(const LibraryPaths& paths) {
    if (Rebuilder::unfinished(paths)) return false;
    // Read with what lies beside it only where that is no damage (a read-only connection makes a
    // shared-memory file for a write-ahead log).
    if (DatabaseCheck::besideARead(paths.databasePath())) return false;
    try {
        Database db(paths.databasePath(), true);
        return db.scalar("PRAGMA user_version", {}) >= Schema::version;
    } catch (const DatabaseError&) {
        // Not served as it is, which is true: the writing open that follows meets the same
        // failure and says it.
        return false;
    }
}

// Opens the library as `open` does, which migrates it and finishes an index rebuild cut off; a
// failure of that goes to the log (the read-only open then says what is wrong). For a run that
// reads only the database file.
void bringUpTheFile(const LibraryPaths& paths) {
    try {
        Library writer(paths, false);
    } catch (const std::exception& failure) {
        log::writeLibraryText(std::string("Could not open the library for writing: ") + failure.what());
    }
}

// Opens the library as Zelt opens it, for a run that holds it alone and reads its index: the
// writing open (which migrates it and finishes an index rebuild cut off), `first` (what Zelt
// clears before its scan), then an index that lists no document rebuilt from the record files
// (its rebuild ends with a scan), any other scanned; what the scan did goes to
// `scanned`. Throws whatever fails, and Cancelled.
LibrarySession::BroughtUp openAsZeltDoes(const LibraryPaths& paths, const std::stop_token& stop,
                                         const std::function<void(Library&)>& first, ScanSummary& scanned) {
    const bool rebuildCutOff = Rebuilder::unfinished(paths);
    Library writer(paths, false);
    if (first) first(writer);
    if (!listsDocuments(writer.db())) {
        const bool hadRecords = !writer.allRecordIDs().empty();
        writer.rebuildIndex([&] { scanned = writer.scan(systemClock(), {}, stop); }, {}, stop);
        throwIfCancelled(stop);
        return hadRecords || rebuildCutOff ? LibrarySession::BroughtUp::rebuilt : LibrarySession::BroughtUp::scanned;
    }
    scanned = writer.scan(systemClock(), {}, stop);
    // A scan stopped part of the way is not an index brought up.
    throwIfCancelled(stop);
    return rebuildCutOff ? LibrarySession::BroughtUp::rebuilt : LibrarySession::BroughtUp::scanned;
}

}  // namespace

LibrarySession::LibrarySession(std::unique_ptr<Library> writer, std::unique_ptr<Library> reader)
    : writer_(std::move(writer)), reader_(std::move(reader)) {
    assert(writer_ && "a library session needs a writing library");
}

LibrarySession::~LibrarySession() = default;

LibrarySession::EndMark::~EndMark() {
    for (const std::function<void()>& told : whenEnded) told();
}

void LibrarySession::whenEnded(std::function<void()> then) {
    const std::lock_guard guard(ended_->lock);
    ended_->whenEnded.push_back(std::move(then));
}

std::shared_ptr<LibrarySession> LibrarySession::over(std::unique_ptr<Library> writer, std::unique_ptr<Library> reader) {
    std::shared_ptr<LibrarySession> session(new LibrarySession(std::move(writer), std::move(reader)));
    // A weak fallback: the pool belongs to the session and must not keep it alive.
    session->readers_ = ReaderPool::over(session->paths(), pooledReaders, session->readerRef());
    return session;
}

std::shared_ptr<LibrarySession> LibrarySession::open(const LibraryPaths& paths, std::stop_token stop,
                                                     const std::function<void()>& waiting) {
    // The open makes the data folder in any case; the lock in it has to be held before. Where
    // the folder cannot be made, the writing library says why.
    std::error_code ignored;
    std::filesystem::create_directories(paths.dataDir(), ignored);
    std::optional<LibraryLock> lock = LibraryLock::open(paths);
    // Waits while a run that found the library alone brings it up to date.
    if (lock) lock->share(std::move(stop), waiting);
    return openHolding(paths, std::move(lock));
}

std::shared_ptr<LibrarySession> LibrarySession::openAlone(const LibraryPaths& paths, LibraryLock lock) {
    return openHolding(paths, std::move(lock));
}

std::shared_ptr<LibrarySession> LibrarySession::openHolding(const LibraryPaths& paths,
                                                            std::optional<LibraryLock> lock) {
    auto writer = std::make_unique<Library>(paths, false);
    std::unique_ptr<Library> reader;
    try {
        reader = ReaderPool::openReader(writer->paths());
    } catch (const std::exception&) {
        // No reader of its own: the session's reads lease the pool's connections, whose open
        // says a failure where a read meets it.
        reader.reset();
    }
    std::shared_ptr<LibrarySession> session = over(std::move(writer), std::move(reader));
    session->lock_ = std::move(lock);
    return session;
}

std::shared_ptr<LibrarySession> LibrarySession::openReadOnly(const LibraryPaths& paths) {
    auto library = std::make_unique<Library>(paths, true);
    // The header is read only by the first statement: a damaged file fails here, not later.
    try {
        library->db().scalar("PRAGMA user_version", {});
    } catch (const DatabaseError& failure) {
        // A journal only a writing open plays back may lie beside a damaged file.
        throw DatabaseCheck::explained(paths.databasePath(), failure);
    }
    std::shared_ptr<LibrarySession> session = over(std::move(library), nullptr);
    session->readOnly_ = true;
    return session;
}

std::shared_ptr<LibrarySession> LibrarySession::openToRead(const LibraryPaths& paths, std::optional<LibraryLock> lock,
                                                           std::stop_token stop, Reads reads,
                                                           const std::function<void(Library&)>& first) {
    BroughtUp broughtUp = BroughtUp::no;
    ScanSummary scanned;
    if (lock && lock->heldAlone() && lock->writable()) {
        if (reads == Reads::index) {
            broughtUp = openAsZeltDoes(paths, stop, first, scanned);
        } else if (!servesAsItIs(paths)) {
            bringUpTheFile(paths);
        }
    }
    if (lock) lock->share(std::move(stop));
    std::shared_ptr<LibrarySession> session = openReadOnly(paths);
    session->lock_ = std::move(lock);
    session->broughtUp_ = broughtUp;
    session->passedOver_ = std::move(scanned.unreadable);
    session->madeAnew_ = std::move(scanned.madeAnew);
    return session;
}

const LibraryPaths& LibrarySession::paths() const { return writer_->paths(); }

}  // namespace zelt

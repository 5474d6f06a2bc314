#include "ZeltCore/library/LibrarySession.hpp"

#include <cassert>
#include <filesystem>
#include <system_error>
#include <utility>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ReaderPool.hpp"
#include "ZeltCore/library/Rebuilder.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt {
namespace {

// Whether a read-only session can serve the library as it is: a database of this version that
// can be read (no journal left to roll back) and no index rebuild cut off.
bool servesAsItIs(const LibraryPaths& paths) {
    if (Rebuilder::unfinished(paths)) return false;
    try {
        Database db(paths.databasePath(), true);
        return db.scalar("PRAGMA user_version", {}) >= Schema::version;
    } catch (const DatabaseError&) {
        return false;
    }
}

}  // namespace

LibrarySession::LibrarySession(std::unique_ptr<Library> writer, std::unique_ptr<Library> reader)
    : writer_(std::move(writer)), reader_(std::move(reader)) {
    assert(writer_ && "a library session needs a writing library");
}

LibrarySession::~LibrarySession() = default;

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

std::shared_ptr<LibrarySession> LibrarySession::open(const LibraryPaths& paths, LibraryLock lock) {
    return openHolding(paths, std::move(lock));
}

std::shared_ptr<LibrarySession> LibrarySession::openHolding(const LibraryPaths& paths,
                                                            std::optional<LibraryLock> lock) {
    auto writer = std::make_unique<Library>(paths, false);
    // Open and up to date: from here on others may open it too.
    if (lock) lock->share();
    std::unique_ptr<Library> reader;
    try {
        reader = ReaderPool::openReader(writer->paths());
    } catch (const std::exception&) {
        reader.reset();
    }
    std::shared_ptr<LibrarySession> session = over(std::move(writer), std::move(reader));
    session->lock_ = std::move(lock);
    return session;
}

std::shared_ptr<LibrarySession> LibrarySession::openReadOnly(const LibraryPaths& paths) {
    auto library = std::make_unique<Library>(paths, true);
    // The header is read only by the first statement: a damaged file fails here, not later.
    library->db().scalar("PRAGMA user_version", {});
    std::shared_ptr<LibrarySession> session = over(std::move(library), nullptr);
    session->readOnly_ = true;
    return session;
}

std::shared_ptr<LibrarySession> LibrarySession::openToRead(const LibraryPaths& paths, std::optional<LibraryLock> lock,
                                                           std::stop_token stop) {
    if (lock && lock->heldAlone() && lock->writable() && !servesAsItIs(paths)) {
        try {
            const Library writer(paths, false);
        } catch (const std::exception& failure) {
            log::write(std::string("Could not open the library for writing: ") + failure.what());
        }
    }
    if (lock) lock->share(std::move(stop));
    std::shared_ptr<LibrarySession> session = openReadOnly(paths);
    session->lock_ = std::move(lock);
    return session;
}

const LibraryPaths& LibrarySession::paths() const { return writer_->paths(); }

}  // namespace zelt

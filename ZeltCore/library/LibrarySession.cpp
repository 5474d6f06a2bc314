#include "ZeltCore/library/LibrarySession.hpp"

#include <cassert>
#include <utility>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ReaderPool.hpp"

namespace zelt {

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

std::shared_ptr<LibrarySession> LibrarySession::open(const LibraryPaths& paths) {
    auto writer = std::make_unique<Library>(paths, false);
    std::unique_ptr<Library> reader;
    try {
        reader = ReaderPool::openReader(writer->paths());
    } catch (const std::exception&) {
        reader.reset();
    }
    return over(std::move(writer), std::move(reader));
}

std::shared_ptr<LibrarySession> LibrarySession::openReadOnly(const LibraryPaths& paths) {
    auto library = std::make_unique<Library>(paths, true);
    // The header is read only by the first statement: a damaged file fails here, not later.
    library->db().scalar("PRAGMA user_version", {});
    std::shared_ptr<LibrarySession> session = over(std::move(library), nullptr);
    session->readOnly_ = true;
    return session;
}

const LibraryPaths& LibrarySession::paths() const { return writer_->paths(); }

}  // namespace zelt

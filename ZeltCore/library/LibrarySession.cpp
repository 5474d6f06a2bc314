#include "ZeltCore/library/LibrarySession.hpp"

#include <cassert>
#include <utility>

#include "ZeltCore/library/Library.hpp"

namespace zelt {

LibrarySession::LibrarySession(std::unique_ptr<Library> writer, std::unique_ptr<Library> reader)
    : writer_(std::move(writer)), reader_(std::move(reader)) {
    assert(writer_ && "a library session needs a writing library");
}

LibrarySession::~LibrarySession() = default;

std::shared_ptr<LibrarySession> LibrarySession::over(std::unique_ptr<Library> writer, std::unique_ptr<Library> reader) {
    return std::shared_ptr<LibrarySession>(new LibrarySession(std::move(writer), std::move(reader)));
}

std::shared_ptr<LibrarySession> LibrarySession::open(const LibraryPaths& paths) {
    auto writer = std::make_unique<Library>(paths, false);
    std::unique_ptr<Library> reader;
    try {
        reader = std::make_unique<Library>(writer->paths(), true);
        try {
            reader->db().execute("PRAGMA query_only = ON;");
        } catch (const std::exception&) {
            // The screens then read through a connection that is not restricted to queries.
        }
    } catch (const std::exception&) {
        reader.reset();
    }
    return over(std::move(writer), std::move(reader));
}

const LibraryPaths& LibrarySession::paths() const { return writer_->paths(); }

}  // namespace zelt

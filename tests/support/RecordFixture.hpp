#pragma once

// A writing library on a fresh Medical folder, and small builders for the record files of its
// documents, for tests of indexing and of the document operations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/library/Library.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::test {

// A record as the scan would write it for the file at `path`, added 2024-01-02 10:00:00 UTC.
RecordFile makeRecord(const std::string& id, const std::string& path, const std::string& status = "processed");

PageFile makePage(std::int64_t number, std::optional<std::string> language, std::string transcription,
                  std::optional<std::string> translation = std::nullopt);

// An extraction with the given title and no items; the check-up list is present and empty.
Extraction makeExtraction(const std::string& title, const std::string& language = "sk");

class TestLibrary final {
public:
    TestLibrary();

    Library& library() { return library_; }
    Database& db() { return library_.db(); }
    const std::filesystem::path& root() const { return dir_.path(); }

    // Saves the record; the extraction and the pages when given.
    void put(const RecordFile& record, const std::optional<Extraction>& extraction = std::nullopt,
             const std::vector<PageFile>& pages = {});
    // Saves and indexes.
    void add(const RecordFile& record, const std::optional<Extraction>& extraction = std::nullopt,
             const std::vector<PageFile>& pages = {});
    // Writes a file of the Medical folder, creating its folders.
    void file(std::string_view relativePath, std::string_view contents);

    // Rows of `table` that belong to the document (`id` for documents, `doc_id` otherwise).
    std::int64_t rows(std::string_view table, std::string_view id);
    // One text column of the document's row in `documents`.
    std::optional<std::string> column(std::string_view id, std::string_view name);

private:
    TempDir dir_;
    Library library_;
};

}  // namespace zelt::test

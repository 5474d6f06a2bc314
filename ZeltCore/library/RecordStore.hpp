#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/library/RecordLocks.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/store/RecordFile.hpp"

namespace zelt {

// The record files of one Medical folder: each document's "record.json", its page files and
// its "extraction.json", read and written atomically, and the one read-modify-write of a record
// (update) under that document's lock.
//
// Threads: the readers and writers may be called from any thread (each file is replaced
// atomically); a read-modify-write of a record must hold the document's lock from `locks()`,
// which `update` does.
class RecordStore final {
public:
    RecordStore(const LibraryPaths& paths, std::shared_ptr<RecordLocks> locks);
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    RecordLocks& locks() const { return *locks_; }

    // Readers never throw: a missing or damaged file reads as absent. A record that does not
    // belong to its folder (RecordFile::belongsTo) counts as damaged.
    std::optional<RecordFile> loadRecord(std::string_view id) const;
    // Ascending by page number; a damaged page file is left out.
    std::vector<PageFile> loadPages(std::string_view id) const;
    // Every readable page file of the document with its file name, in listing order.
    std::vector<std::pair<std::string, PageFile>> readPageFiles(std::string_view id) const;
    std::optional<Extraction> loadExtraction(std::string_view id) const;
    std::vector<std::string> allRecordIDs() const;

    // Throws FileWriteError for an id that is not a document id.
    void saveRecord(const RecordFile& record) const;
    // Creates the folder of `target`, then replaces the file atomically.
    void write(const nlohmann::json& value, const std::filesystem::path& target) const;

    // Under the document's lock: reads its record, lets `change` edit it and, when `change`
    // returns true, writes it back and runs `then` (the re-index), still under the lock.
    // Returns false, changing nothing, when the document has no readable record. Throws the
    // write's error or what `change` or `then` throw.
    bool update(std::string_view id, const std::function<bool(RecordFile&)>& change,
                const std::function<void()>& then = {}) const;

    std::filesystem::path recordPath(std::string_view id) const;
    std::filesystem::path extractionPath(std::string_view id) const;
    std::filesystem::path pagePath(std::string_view id, std::int64_t page) const;
    std::filesystem::path pagesDir(std::string_view id) const;

    // Where the document's file lies. Nothing when the stored path is empty or leads to the
    // Medical folder itself, above it, into the support folder or through a symbolic link to a
    // folder: a damaged or foreign record must never have the user's other files renamed or trashed.
    std::optional<std::filesystem::path> documentFile(const RecordFile& record) const;

private:
    const LibraryPaths& paths_;
    std::shared_ptr<RecordLocks> locks_;
};

}  // namespace zelt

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
// its "extraction.json", read and written atomically, and every read-modify-write of a record
// (update, tryUpdate, saveKeepingUserEdits) under that document's lock.
//
// Threads: the readers and writers may be called from any thread (each file is replaced
// atomically). A record is only ever written under the document's lock from `locks()`: the
// read-modify-writes here take it, and so does the whole write `saveRecord`.
class RecordStore final {
public:
    RecordStore(const LibraryPaths& paths, std::shared_ptr<RecordLocks> locks);
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    RecordLocks& locks() const { return *locks_; }

    // Readers of files never throw: a missing or damaged file reads as absent. A record that does not
    // belong to its folder (RecordFile::belongsTo) counts as damaged.
    // Where `unreadable` is given, the page and extraction readers add to it the files that are
    // there but did not read (damaged, or kept from Zelt), named within the document's record
    // folder ("extraction.json", "pages/0002.json", "pages" for a page folder that did not
    // list): what shows them can then tell a damaged file from one not written yet.
    std::optional<RecordFile> loadRecord(std::string_view id) const;
    // Why the document's "record.json", which is there, does not read, in words: "damaged" (it
    // reads whole but is not what Zelt wrote, or not this folder's), "permission denied". None
    // when there is no record file, or `id` names no document: the record is absent, not damaged.
    std::optional<std::string> whyRecordUnreadable(std::string_view id) const;
    // Ascending by page number; a damaged page file is left out.
    std::vector<PageFile> loadPages(std::string_view id, std::vector<std::string>* unreadable = nullptr) const;
    // Every readable page file of the document with its file name, in listing order.
    std::vector<std::pair<std::string, PageFile>> readPageFiles(std::string_view id,
                                                                std::vector<std::string>* unreadable = nullptr) const;
    std::optional<Extraction> loadExtraction(std::string_view id, std::vector<std::string>* unreadable = nullptr) const;
    // The ids of every record folder, sorted; none while the records folder does not exist.
    // Throws Error, in words, when the folder cannot be listed.
    std::vector<std::string> allRecordIDs() const;

    // Writes the record as given, replacing the file whole, under the document's lock: for a
    // record made anew. A change of an existing record goes through `update`, so that nothing
    // written since the caller read it is lost. Throws FileWriteError for an id that is not a
    // document id.
    void saveRecord(const RecordFile& record) const;
    // Creates the folder of `target`, then replaces the file atomically.
    void write(const nlohmann::json& value, const std::filesystem::path& target) const;

    // Under the document's lock: reads its record, lets `change` edit it and, when `change`
    // returns true, writes it back and runs `then` (the re-index), still under the lock.
    // Returns false, changing nothing, when the document has no readable record. Throws the
    // write's error or what `change` or `then` throw.
    bool update(std::string_view id, const std::function<bool(RecordFile&)>& change,
                const std::function<void()>& then = {}) const;

    // What tryUpdate found.
    enum class Found { busy, absent, unchanged, saved };
    // The folder scan's update, which must never wait: when another thread holds the
    // document's lock, or a processing run has marked the document, it does nothing and
    // returns busy. Otherwise as `update`, except that `then` runs under the lock whatever was
    // found (absent: no readable record; unchanged: `change` returned false; saved).
    Found tryUpdate(std::string_view id, const std::function<bool(RecordFile&)>& change,
                    const std::function<void(Found)>& then) const;

    // Called, under the document's lock, when the record on disk cannot be read and was kept
    // aside (`keepUnreadableRecord`) where it was kept: it may give `record` the user's edits
    // from elsewhere and name the record.
    using UnreadableKept = std::function<void(RecordFile& record, const std::filesystem::path& kept)>;
    // The processing run's save of its own copy of the record: under the document's lock the
    // user block is taken over from the record on disk (the user may have edited the document
    // meanwhile), then `record` is written whole and `then` runs. A record on disk that cannot
    // be read (cut short under the run) is never written over: it is kept aside first, and
    // `unreadable` is told; `record` keeps its own user block unless `unreadable` gives it
    // another. Nothing is kept where there is no record file at all.
    void saveKeepingUserEdits(RecordFile& record, const std::function<void()>& then = {},
                              const UnreadableKept& unreadable = {}) const;

    // A "record.json" that cannot be read is kept beside the one that will take its place, as
    // "record.json.damaged" (numbered from "record.json.damaged-2" when that is taken), never
    // written over. Where it is kept; nothing when there is no record file. The caller holds
    // the document's lock or has the folder to itself. Throws the rename's filesystem_error.
    std::optional<std::filesystem::path> keepUnreadableRecord(std::string_view id) const;

    std::filesystem::path recordPath(std::string_view id) const;
    std::filesystem::path extractionPath(std::string_view id) const;
    std::filesystem::path pagePath(std::string_view id, std::int64_t page) const;
    std::filesystem::path pagesDir(std::string_view id) const;

    // Where the document's file lies. Nothing when the stored path is empty or leads to the
    // Medical folder itself, above it, into the support folder or through a symbolic link to a
    // folder: a damaged or foreign record must never have the user's other files renamed or trashed.
    std::optional<std::filesystem::path> documentFile(const RecordFile& record) const;

private:
    // The read-modify-write itself, under the lock the caller holds: `edit` sees the record
    // (nothing when there is no readable one) and says whether to write what it leaves there.
    Found modify(std::string_view id, const std::function<bool(std::optional<RecordFile>&)>& edit) const;
    void writeRecord(const RecordFile& record) const;

    const LibraryPaths& paths_;
    std::shared_ptr<RecordLocks> locks_;
};

}  // namespace zelt

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/library/ScanSummary.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {

class Database;
class ImagingIndex;
class Indexer;
class LibraryPaths;
class RecordStore;

// The folder scan: every file of the Medical folder that can be a document gets a record,
// identified by the SHA-256 of its bytes, with the file cache that spares unchanged files.
//
// Threads: one scan at a time per library, on any thread. Files are hashed on the threads of a
// HashingPool, which touch nothing but the files and their jobs, while the scan's own thread
// writes the records of the files hashed before. It writes records in transaction batches on
// the writing connection, never while it waits for the pool; while a batch is open it only
// ever tries a document's lock and leaves a busy document for the next scan, so it never waits
// for a writer that itself waits for the connection.
class FolderScanner final {
public:
    // Lower-case file extension to file type. A file whose extension is not listed is no
    // document; an "unsupported" one gets a record but is never processed.
    // Delimited text is read as text when processed; a tab-separated log (.tsv) is offered the
    // table import as a comma-separated one is.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 23> documentExtensions{{
        {"pdf", "pdf"},       {"jpg", "image"},     {"jpeg", "image"},       {"png", "image"},
        {"heic", "image"},    {"heif", "image"},    {"tif", "image"},        {"tiff", "image"},
        {"txt", "text"},      {"md", "text"},       {"csv", "csv"},          {"tsv", "csv"},
        {"doc", "office"},
        {"docx", "office"},   {"odt", "office"},    {"rtf", "office"},       {"ppt", "unsupported"},
        {"pptx", "unsupported"}, {"numbers", "unsupported"}, {"xls", "unsupported"}, {"xlsx", "unsupported"},
        {"pages", "unsupported"}, {"key", "unsupported"},
    }};
    // File names that are never documents (compared exactly).
    static constexpr std::array<std::string_view, 3> ignoredNames{"AGENTS.md", "CLAUDE.md", "medical_project_memory.md"};

    FolderScanner(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer,
                  ImagingIndex& imaging);
    FolderScanner(const FolderScanner&) = delete;
    FolderScanner& operator=(const FolderScanner&) = delete;

    // Walks the Medical folder: gives each new file a record, follows moved and returning
    // files, marks records whose file is gone "missing", re-indexes every document it touched
    // and every record the index lacks or that changed since it was indexed (IndexFreshness),
    // and rebuilds the imaging studies. Never changes a file of the Medical folder. A file
    // that cannot be read, a name that is not UTF-8 and a folder that cannot be listed are
    // passed over (listed in the summary and named in the log, the files in such a folder
    // never marked missing). Reports
    // the files identified, then the records brought up to date. Throws the first database,
    // record-file or index failure, or Cancelled on Stop; what was written before stays.
    ScanSummary scan(const Clock& clock, const Progress& progress = {}, std::stop_token stop = {});
    // What a scan would pass over, told without one, for a run that may not scan (beside another
    // Zelt, on a read-only library): "path: reason" in the scan's words and order, as in
    // ScanSummary::unreadable. The names that are not UTF-8 and the folders that cannot be listed,
    // found by the scan's own walk; the files it could not read: stat'ed, and those the file
    // cache does not know at their size and time (which a scan reads, where it would not read
    // the others) opened and read as far as the scan's first read (a read error further in is
    // not told); the records the index lacks or that changed since it was indexed that do not
    // load; the folders of radiology discs that cannot be listed. Writes nothing. Throws
    // DatabaseError.
    // With `unreadRecords`, the records that do not load but whose document the index holds go
    // there instead ("path: its record could not be read"): what was read of them is not lost
    // to a reader of the index, as a scan would make them anew from it.
    std::vector<std::string> passedOverWithoutAScan(std::vector<std::string>* unreadRecords = nullptr);
    // The file's SHA-256 from file_cache when a row matches its relative path, size and
    // modification time (0 when absent); otherwise hashed and stored. Throws DatabaseError, or
    // std::filesystem::filesystem_error when the file cannot be read.
    std::string cachedHash(const std::filesystem::path& file, std::string_view relativePath, std::int64_t byteSize,
                           std::optional<Instant> modified);
    // 64 lower-case hexadecimal digits, read in 1 MiB chunks. Throws
    // std::filesystem::filesystem_error when the file cannot be opened or read, or is no regular file.
    static std::string sha256(const std::filesystem::path& file);

private:
    const LibraryPaths& paths_;
    Database& db_;
    const RecordStore& records_;
    Indexer& indexer_;
    ImagingIndex& imaging_;
};

}  // namespace zelt

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "ZeltCore/library/RecordLocks.hpp"
#include "ZeltCore/library/ScanSummary.hpp"
#include "ZeltCore/library/TagCount.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt {

namespace MailImport {
struct Rules;
}

// An open Medical folder: its paths and one connection to its index database. The record
// files of each document are the source of truth; the database rows are derived from them.
class Library final {
public:
    // The version of the processing steps stamped into page files and processing information.
    static constexpr std::int64_t pipelineVersion = 1;

    // A writing library creates the records folder and migrates the database; a read-only one
    // creates nothing and never migrates. Throws the file system's error or DatabaseError.
    Library(LibraryPaths paths, bool readOnly);
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const LibraryPaths& paths() const { return paths_; }
    Database& db() { return db_; }
    // Shared by the scan, the pipeline and the user's edits on this library.
    RecordLocks& recordLocks() { return recordLocks_; }

    // Readers never throw: a missing or damaged file reads as absent.
    std::optional<RecordFile> loadRecord(std::string_view id) const;
    // Ascending by page number; a damaged page file is left out.
    std::vector<PageFile> loadPages(std::string_view id) const;
    // Every readable page file of the document with its file name, in listing order.
    std::vector<std::pair<std::string, PageFile>> readPageFiles(std::string_view id) const;
    std::optional<Extraction> loadExtraction(std::string_view id) const;
    std::vector<std::string> allRecordIDs() const;

    void saveRecord(const RecordFile& record) const;
    std::filesystem::path pageURL(std::string_view id, std::int64_t page) const;
    // Creates the folder of `target`, then replaces the file atomically.
    void write(const nlohmann::json& value, const std::filesystem::path& target) const;
    template <class Value>
    void write(const Value& value, const std::filesystem::path& target) const {
        write(value.toJSON(), target);
    }

    std::filesystem::path recordURL(std::string_view id) const;
    std::filesystem::path extractionURL(std::string_view id) const;
    std::filesystem::path pagesDir(std::string_view id) const;

    // ---- Index, rebuild, about-other marks, tags, ignore, merge and likely duplicates ----
    // (LibraryIndex.cpp, LibraryRebuild.cpp, LibraryManagement.cpp)

    // Replaces every row of the document with rows derived from its record files, in one
    // immediate transaction. A missing or damaged "record.json" changes nothing. Throws
    // DatabaseError; the document then keeps its earlier rows.
    void index(std::string_view id);
    // The user's birth year: the health profile's date of birth, else the birth year found in
    // most documents. Query failures give nothing.
    std::optional<std::string> ownerBirthYear();
    // A two-letter language code for what the model wrote ("Slovak", "SK ", "sk, en").
    static std::optional<std::string> languageCode(const std::optional<std::string>& text);
    // The page language with the most transcribed characters.
    static std::optional<std::string> dominantLanguage(const std::vector<PageFile>& pages);

    // Empties the index, indexes every record, propagates the about-other marks and finally
    // scans the folder for files added or gone meanwhile. Not one transaction: readers see the
    // index fill up document by document. Throws the first failure.
    void rebuildIndex();
    // The same with `lastStep` in place of the scan (the benchmark times the index alone).
    void rebuildIndex(const std::function<void()>& lastStep);
    // Marks exported mail texts all of whose saved attachments are another person's record.
    void propagateAboutOther();

    // The edit form's save: changes the user block, writes the record and re-indexes it.
    // No readable record: nothing happens.
    void updateUserEdits(std::string_view id, const std::function<void(UserEdits&)>& edit);
    void setIgnored(const std::vector<std::string>& ids, bool ignored);
    void addTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids);
    void removeTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids);
    // Re-derives the forwarded-mail marks after the owner's "mine" tag changed.
    void refreshForwardedMarks();
    // Most used first; a failed query gives an empty list.
    std::vector<TagCount> allTags();
    // Makes every other document a version of `keep`, carrying tags and notes over to it.
    // Throws ManagementError::notFound when keep has no readable record.
    void merge(const std::vector<std::string>& ids, const std::string& keep);
    void unmerge(const std::vector<std::string>& ids);
    // The documents whose main version is `id`, by file name.
    std::vector<std::string> versions(std::string_view id);
    // Groups of documents that look like the same document, each sorted, by first identifier.
    std::vector<std::vector<std::string>> duplicateCandidates();

    // ---- Folder scan (LibraryScan.cpp) ----

    using ScanSummary = zelt::ScanSummary;

    // Lower-case file extension to file type. A file whose extension is not listed is no
    // document; an "unsupported" one gets a record but is never processed.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> documentExtensions{{
        {"pdf", "pdf"},       {"jpg", "image"},     {"jpeg", "image"},       {"png", "image"},
        {"heic", "image"},    {"heif", "image"},    {"tif", "image"},        {"tiff", "image"},
        {"txt", "text"},      {"md", "text"},       {"csv", "csv"},          {"doc", "office"},
        {"docx", "office"},   {"odt", "office"},    {"rtf", "office"},       {"ppt", "unsupported"},
        {"pptx", "unsupported"}, {"numbers", "unsupported"}, {"xls", "unsupported"}, {"xlsx", "unsupported"},
        {"pages", "unsupported"}, {"key", "unsupported"},
    }};
    // File names that are never documents (compared exactly).
    static constexpr std::array<std::string_view, 3> ignoredNames{"AGENTS.md", "CLAUDE.md", "medical_project_memory.md"};

    // Walks the Medical folder: gives each new file a record, follows moved and returning
    // files, marks records whose file is gone "missing", re-indexes every document it touched
    // and rebuilds the imaging studies. Never changes a file of the Medical folder. A file
    // that cannot be read is passed over (listed in the summary, never marked missing). Throws
    // the first database, record-file or index failure; what was written before stays.
    ScanSummary scan(const Clock& clock = systemClock());
    // The file's SHA-256 from file_cache when a row matches its relative path, size and
    // modification time (0 when absent); otherwise hashed and stored. Throws DatabaseError, or
    // std::filesystem::filesystem_error when the file cannot be read.
    std::string cachedHash(const std::filesystem::path& file, std::string_view relativePath, std::int64_t byteSize,
                           std::optional<Instant> modified);
    // 64 lower-case hexadecimal digits, read in 1 MiB chunks. Throws
    // std::filesystem::filesystem_error when the file cannot be opened or read, or is no regular file.
    static std::string sha256(const std::filesystem::path& file);

    // ---- Imaging study index (LibraryImaging.cpp) ----

    // The top-level folders (relative paths, plain text order) holding a radiology disc: a
    // DICOMDIR in the folder or at most three folders below it. Never throws.
    std::vector<std::string> findImagingRoots() const;
    // Builds one study per root and replaces the whole imaging_studies table in one
    // transaction; returns the number of studies. Throws DatabaseError, leaving the table as it was.
    std::int64_t refreshImaging(const std::vector<std::string>& roots);
    // Newest study date first, undated last; rows that do not decode are left out. Never throws.
    std::vector<ImagingStudy> imagingStudies();

    // ---- Rename, unlock and trash (LibraryRename.cpp, LibraryUnlock.cpp, LibraryTrash.cpp) ----

    // A tidy file name from the document's date and title ("2023-0412-blood-count.pdf");
    // nothing when none can be made. Never throws.
    std::optional<std::string> suggestedFilename(std::string_view id);
    // Renames the document's file in its folder, keeping its extension, and returns its new
    // relative path. Never replaces another file. Throws ManagementError (notFound,
    // invalidName, exists), std::filesystem::filesystem_error, or a write or index failure.
    std::string rename(std::string_view id, std::string_view newName);
    // Opens the document's PDF with `password`; on success remembers the password in
    // `settings` (saving them), records the page count and turns "locked" into "new".
    // Throws ManagementError (notFound, wrongPassword), RenderError (unreadable), or a
    // settings, write or index failure.
    void unlock(std::string_view id, const std::string& password, Settings& settings);
    // Moves each document's file and record folder to the Trash, deletes its rows and turns
    // its versions back into ordinary documents. Identifiers without a readable record are
    // skipped; the first failure ends the operation.
    void trash(const std::vector<std::string>& ids);
    // Moves a file or folder to the user's Trash. Throws ManagementError (trashDenied) when the
    // system refuses the move, std::filesystem::filesystem_error otherwise.
    static void moveToTrash(const std::filesystem::path& item);
    // Linux has no per-application file access control: always true.
    static bool hasFullDiskAccess() { return true; }

private:
    static LibraryPaths prepared(LibraryPaths paths, bool readOnly);

    // Where the document's file lies. Nothing when the stored path is empty or leads to the
    // Medical folder itself, above it or into the support folder: a damaged or foreign record
    // must never have the user's other files renamed or trashed.
    std::optional<std::filesystem::path> documentFile(const RecordFile& record) const;

    // Removes the document's row and every row derived from it, search rows included; runs
    // inside the caller's transaction.
    void deleteDocumentRows(const std::string& id);
    // `index` with the family rules of the mail import already read (a rebuild reads them once).
    void index(std::string_view id, const MailImport::Rules& rules);
    // The shared loop of the edits over several documents: read, change, write, re-index.
    void edit(const std::vector<std::string>& ids, const std::function<void(RecordFile&)>& change);

    LibraryPaths paths_;
    Database db_;
    RecordLocks recordLocks_;
};

}  // namespace zelt

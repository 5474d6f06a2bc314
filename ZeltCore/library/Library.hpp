#pragma once

// Threads. Library is the façade of one open Medical folder; its work is done by the
// components it owns (RecordStore, Indexer, IndexFreshness, Rebuilder, FolderScanner,
// ImagingIndex, Curation, DocumentActions), all of which live exactly as long as the Library. What is shared between
// threads, and how:
//  - The Library itself: shared by the threads that hold it. The application shares it only
//    through a LibrarySession held by std::shared_ptr, and every background job keeps its own
//    copy of that pointer, so the Library outlives every job that uses it, also when the user
//    opens another folder meanwhile.
//  - Database (db()): one SQLite connection; every call holds the connection's recursive lock,
//    and a TransactionBatch holds it for the length of a batch.
//  - RecordLocks (recordLocks()): shared by every Library opened on the same folder in this
//    process. Every read-modify-write of a document's record goes through RecordStore
//    (records().update and its variants), which holds that document's lock: the user's edits
//    (Curation, DocumentActions), the processing run's saves (Pipeline) and the scan's updates
//    (FolderScanner, which only tries it). Lock order: a document's lock before the
//    connection's; never two documents' locks at once.
//  - Readers of record files (loadRecord, loadPages, ...) need no lock: every file is replaced
//    atomically.
//  - One scan and one rebuild at a time per Library (the caller's rule); processing follows
//    Pipeline's own rule.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "ZeltCore/library/Curation.hpp"
#include "ZeltCore/library/DocumentActions.hpp"
#include "ZeltCore/library/FolderScanner.hpp"
#include "ZeltCore/library/ImagingIndex.hpp"
#include "ZeltCore/library/IndexFreshness.hpp"
#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/Rebuilder.hpp"
#include "ZeltCore/library/RecordLocks.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/library/ScanSummary.hpp"
#include "ZeltCore/library/TagCount.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {

// An open Medical folder: its paths and one connection to its index database. The record
// files of each document are the source of truth; the database rows are derived from them.
// Each operation is handed to the component that does that one job.
class Library final {
public:
    // The version of the processing steps stamped into page files and processing information.
    static constexpr std::int64_t pipelineVersion = 1;

    // A writing library creates the records folder, migrates the database and finishes an index
    // rebuild that was cut off; a read-only one creates nothing and never migrates. Throws the
    // file system's error or DatabaseError; a writing one finds a damaged database before it
    // opens it (DatabaseCheck), so that nothing of its files is changed or deleted, and throws
    // UncheckedDatabaseError where a journal to play back could not be checked so.
    Library(LibraryPaths paths, bool readOnly);
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const LibraryPaths& paths() const { return paths_; }
    Database& db() { return db_; }
    // Shared by the scan, the pipeline and the user's edits on this folder.
    RecordLocks& recordLocks() { return *recordLocks_; }

    // The components, for callers that need one job only.
    const RecordStore& records() const { return records_; }
    Indexer& indexer() { return indexer_; }
    // Whether the index agrees with the record files (`behind` also on a read-only library),
    // and the scan's catching up where it does not.
    IndexFreshness& freshness() { return freshness_; }
    Curation& curation() { return curation_; }
    DocumentActions& actions() { return actions_; }
    FolderScanner& scanner() { return scanner_; }
    ImagingIndex& imaging() { return imaging_; }

    // ---- Record files (RecordStore) ----

    std::optional<RecordFile> loadRecord(std::string_view id) const { return records_.loadRecord(id); }
    std::vector<PageFile> loadPages(std::string_view id, std::vector<std::string>* unreadable = nullptr) const {
        return records_.loadPages(id, unreadable);
    }
    std::vector<std::pair<std::string, PageFile>> readPageFiles(std::string_view id) const {
        return records_.readPageFiles(id);
    }
    std::optional<Extraction> loadExtraction(std::string_view id, std::vector<std::string>* unreadable = nullptr) const {
        return records_.loadExtraction(id, unreadable);
    }
    std::vector<std::string> allRecordIDs() const { return records_.allRecordIDs(); }

    // Writes the record whole under the document's lock, for a record made anew; a change of
    // an existing record goes through records().update. Throws FileWriteError for an id that is
    // not a document id.
    void saveRecord(const RecordFile& record) const { records_.saveRecord(record); }
    // Creates the folder of `target`, then replaces the file atomically (page files, the
    // extraction).
    void write(const nlohmann::json& value, const std::filesystem::path& target) const { records_.write(value, target); }
    template <class Value>
    void write(const Value& value, const std::filesystem::path& target) const {
        static_assert(!std::is_same_v<Value, RecordFile>, "a record is written under its lock: saveRecord or update");
        write(value.toJSON(), target);
    }

    std::filesystem::path recordPath(std::string_view id) const { return records_.recordPath(id); }
    std::filesystem::path extractionPath(std::string_view id) const { return records_.extractionPath(id); }
    std::filesystem::path pagePath(std::string_view id, std::int64_t page) const { return records_.pagePath(id, page); }
    std::filesystem::path pagesDir(std::string_view id) const { return records_.pagesDir(id); }

    // ---- Index, rebuild and about-other marks (Indexer, Rebuilder) ----

    void index(std::string_view id) { indexer_.index(id); }
    std::optional<std::string> ownerBirthYear() { return indexer_.ownerBirthYear(); }
    static std::optional<std::string> languageCode(const std::optional<std::string>& text) {
        return Indexer::languageCode(text);
    }
    static std::optional<std::string> dominantLanguage(const std::vector<PageFile>& pages) {
        return Indexer::dominantLanguage(pages);
    }
    void propagateAboutOther() { indexer_.propagateAboutOther(); }

    // Empties the index, indexes every record, propagates the about-other marks and finally
    // scans the folder for files added or gone meanwhile. Not one transaction: readers see the
    // index fill up batch by batch. Throws the first failure, or Cancelled on Stop. A rebuild
    // that does not get past the propagation (killed, failing or stopped) is finished by the
    // next writing open of the library.
    void rebuildIndex(const Progress& progress = {}, std::stop_token stop = {});
    // The same with `lastStep` in place of the scan (the benchmark times the index alone).
    void rebuildIndex(const std::function<void()>& lastStep, const Progress& progress = {},
                      std::stop_token stop = {});

    // ---- Tags, ignore, merge and likely duplicates (Curation) ----

    void updateUserEdits(std::string_view id, const std::function<void(UserEdits&)>& edit) {
        curation_.updateUserEdits(id, edit);
    }
    void setIgnored(const std::vector<std::string>& ids, bool ignored) { curation_.setIgnored(ids, ignored); }
    void addTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids) {
        curation_.addTags(tags, ids);
    }
    void removeTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids) {
        curation_.removeTags(tags, ids);
    }
    void refreshForwardedMarks() { curation_.refreshForwardedMarks(); }
    std::vector<TagCount> allTags(ReadFailures* failures = nullptr) { return curation_.allTags(failures); }
    void merge(const std::vector<std::string>& ids, const std::string& keep) { curation_.merge(ids, keep); }
    void unmerge(const std::vector<std::string>& ids) { curation_.unmerge(ids); }
    std::vector<std::string> versions(std::string_view id, ReadFailures* failures = nullptr) {
        return curation_.versions(id, failures);
    }
    std::vector<std::vector<std::string>> duplicateCandidates(ReadFailures* failures = nullptr) {
        return curation_.duplicateCandidates(failures);
    }

    // ---- Folder scan (FolderScanner) ----

    using ScanSummary = zelt::ScanSummary;
    static constexpr const auto& documentExtensions = FolderScanner::documentExtensions;
    static constexpr const auto& ignoredNames = FolderScanner::ignoredNames;

    ScanSummary scan(const Clock& clock = systemClock(), const Progress& progress = {}, std::stop_token stop = {}) {
        return scanner_.scan(clock, progress, std::move(stop));
    }
    std::string cachedHash(const std::filesystem::path& file, std::string_view relativePath, std::int64_t byteSize,
                           std::optional<Instant> modified) {
        return scanner_.cachedHash(file, relativePath, byteSize, modified);
    }
    static std::string sha256(const std::filesystem::path& file) { return FolderScanner::sha256(file); }

    // ---- Imaging study index (ImagingIndex) ----

    std::vector<std::string> findImagingRoots() const { return imaging_.findImagingRoots(); }
    std::int64_t refreshImaging(const std::vector<std::string>& roots, const Progress& progress = {},
                                std::stop_token stop = {}) {
        return imaging_.refreshImaging(roots, progress, std::move(stop));
    }
    std::vector<ImagingStudy> imagingStudies(ReadFailures* failures = nullptr) {
        return imaging_.imagingStudies(failures);
    }

    // ---- Rename, unlock and trash (DocumentActions) ----

    std::optional<std::string> suggestedFilename(std::string_view id) { return actions_.suggestedFilename(id); }
    std::string rename(std::string_view id, std::string_view newName) { return actions_.rename(id, newName); }
    std::optional<SecretsPlace> unlock(std::string_view id, const std::string& password, Settings& settings,
                                       const DocumentActions::SettingsSaver& save = {}) {
        return actions_.unlock(id, password, settings, save);
    }
    void trash(const std::vector<std::string>& ids, const Progress& progress = {}, std::stop_token stop = {}) {
        actions_.trash(ids, progress, std::move(stop));
    }
    static void moveToTrash(const std::filesystem::path& item) { DocumentActions::moveToTrash(item); }
    // Linux has no per-application file access control: always true.
    static bool hasFullDiskAccess() { return true; }

private:
    static LibraryPaths prepared(LibraryPaths paths, bool readOnly);

    // Declared in the order they are made: each component refers to those above it.
    LibraryPaths paths_;
    Database db_;
    std::shared_ptr<RecordLocks> recordLocks_;
    RecordStore records_;
    Indexer indexer_;
    IndexFreshness freshness_;
    Rebuilder rebuilder_;
    ImagingIndex imaging_;
    FolderScanner scanner_;
    Curation curation_;
    DocumentActions actions_;
};

}  // namespace zelt

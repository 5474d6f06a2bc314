#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/library/TagCount.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/store/RecordFile.hpp"

namespace zelt {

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

    // Readers never throw: a missing or damaged file reads as absent.
    std::optional<RecordFile> loadRecord(std::string_view id) const;
    // Ascending by page number; a damaged page file is left out.
    std::vector<PageFile> loadPages(std::string_view id) const;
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
    // runs `rescan`, the folder scan that finds files added or gone meanwhile. Not one
    // transaction: readers see the index fill up document by document. Throws the first failure.
    void rebuildIndex(const std::function<void()>& rescan = {});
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

private:
    static LibraryPaths prepared(LibraryPaths paths, bool readOnly);

    // `index`; `afterClear` tells that the index was emptied since the rebuild began, so a
    // document not indexed since then has no rows to delete.
    void indexDocument(std::string_view id, bool afterClear);
    // The shared loop of the edits over several documents: read, change, write, re-index.
    void edit(const std::vector<std::string>& ids, const std::function<void(RecordFile&)>& change);

    LibraryPaths paths_;
    Database db_;
};

}  // namespace zelt

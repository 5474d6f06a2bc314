#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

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

private:
    static LibraryPaths prepared(LibraryPaths paths, bool readOnly);

    LibraryPaths paths_;
    Database db_;
};

}  // namespace zelt

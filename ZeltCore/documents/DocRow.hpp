#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/FileType.hpp"
#include "ZeltCore/store/IndexStatus.hpp"

namespace zelt {

// One row of the documents table as the screens use it.
struct DocRow {
    std::string id;
    std::string title;  // the file name when the document has no title
    std::string filename;
    std::string path;
    FileType fileType = FileType::unsupported;
    IndexStatus status = IndexStatus::new_;
    std::optional<std::string> statusDetail;
    std::optional<std::string> language;
    std::optional<std::string> docDate;
    std::optional<std::string> docDateSource;
    std::optional<std::string> documentType;
    std::optional<std::string> specialty;
    std::optional<std::string> provider;
    std::optional<std::string> facility;
    std::optional<std::int64_t> pageCount;
    std::optional<std::string> summary;
    std::optional<std::string> tags;
    std::optional<std::string> duplicateOf;
    std::optional<std::string> aboutOther;
    // A spreadsheet that has been imported as a measurement log: nothing about it waits any more.
    bool importedLog = false;
    // The folder holding the file (relative to the Medical folder) where the last scan could not
    // list it: the file cannot be read now, and nothing about it waits until it can. Set by the
    // application from that scan; never read from the index.
    std::optional<std::string> unlistedFolder;

    // `tags` split at every ",", empty pieces dropped, nothing trimmed.
    std::vector<std::string> tagList() const;
    // A file of a kind that is read, not waiting for its password and in a folder Zelt can list:
    // processing can take it.
    bool canBeProcessed() const {
        return fileType != FileType::unsupported && status != IndexStatus::locked && !unlistedFolder;
    }
    // The document date, or "0000" so that undated documents sort as the oldest.
    std::string sortDate() const { return docDate.value_or("0000"); }

    bool operator==(const DocRow&) const = default;
};

}  // namespace zelt

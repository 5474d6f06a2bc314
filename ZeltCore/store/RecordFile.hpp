#pragma once

// "record.json" of a document's record folder: the source of truth for the document's file,
// its processing state and the user's edits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/store/DocumentStatus.hpp"
#include "ZeltCore/store/FileType.hpp"
#include "ZeltCore/store/ProcessingInfo.hpp"
#include "ZeltCore/store/UserEdits.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

struct RecordFile {
    std::string id;        // first 16 characters of sha256; the record folder's name
    std::string sha256;    // 64 lower-case hexadecimal digits
    std::string path;      // relative to the Medical folder, "/"-separated
    std::string filename;  // last component of path
    FileType fileType = FileType::unsupported;  // file_type
    std::int64_t byteSize = 0;             // byte_size
    std::optional<Instant> fileModifiedAt;  // file_modified_at
    Instant addedAt{};                      // added_at
    std::optional<std::int64_t> pageCount;  // page_count
    DocumentStatus status = DocumentStatus::new_;
    std::optional<std::string> statusDetail;  // status_detail: why "failed" or "locked"
    std::optional<ProcessingInfo> processing;
    UserEdits user;

    RecordFile() = default;
    // A new record as the scan creates it: added now, "unsupported" for that kind and "new"
    // otherwise, no page count, no processing block, empty user edits.
    RecordFile(std::string id, std::string sha256, std::string path, FileType fileType, std::int64_t byteSize,
               std::optional<Instant> fileModifiedAt, const Clock& clock = systemClock());

    // 16 lower-case hexadecimal digits: the form of every document id, and so of every record
    // folder's name.
    static bool isDocumentID(std::string_view id);
    // The record is the one of the record folder `folderID`: its id is that name, and its digest
    // is 64 lower-case hexadecimal digits beginning with it. A record that says otherwise (copied
    // or restored from elsewhere) is damaged, and nothing may be written where its id points.
    bool belongsTo(std::string_view folderID) const;

    // The status of a record created for a file of `fileType`.
    static DocumentStatus initialStatus(FileType fileType);
    // The status of a "missing" record whose file has been found again.
    DocumentStatus statusWhenFoundAgain() const;

    nlohmann::json toJSON() const;
    // Nothing when the value is not a complete record: a required key missing or null, or any
    // value of the wrong kind (a status or file type among its texts, too), also in the
    // processing and user blocks. Never throws.
    static std::optional<RecordFile> fromJSON(const nlohmann::json& value);

    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("id", &RecordFile::id),
            jsonField("sha256", &RecordFile::sha256),
            jsonField("path", &RecordFile::path),
            jsonField("filename", &RecordFile::filename),
            jsonField("file_type", &RecordFile::fileType),
            jsonField("byte_size", &RecordFile::byteSize),
            jsonField("file_modified_at", &RecordFile::fileModifiedAt),
            jsonField("added_at", &RecordFile::addedAt),
            jsonField("page_count", &RecordFile::pageCount),
            jsonField("status", &RecordFile::status),
            jsonField("status_detail", &RecordFile::statusDetail),
            jsonField("processing", &RecordFile::processing),
            jsonField("user", &RecordFile::user),
        };
    }

    bool operator==(const RecordFile&) const = default;
};

}  // namespace zelt

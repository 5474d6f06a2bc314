/*
 * Creates records for newly found files, checks that a record fits its folder, and derives the
 * status a document starts with or returns to. A record's id is the first 16 digits of its file's
 * SHA-256, which ties folder, id and content together.
 */
#include "ZeltCore/store/RecordFile.hpp"

#include <algorithm>

#include "ZeltCore/util/JSONRecord.hpp"

namespace zelt {

namespace {

// Record files keep whole seconds; so does a new record, so that it reads back equal.
std::optional<Instant> wholeSeconds(std::optional<Instant> instant) {
    if (!instant) return std::nullopt;
    // floor rounds towards the past, also before 1970: 10.7 seconds becomes 10, and -0.3 becomes
    // -1.
    return std::chrono::floor<std::chrono::seconds>(*instant);
}

bool isLowerHex(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

bool RecordFile::isDocumentID(std::string_view id) { return isLowerHex(id, 16); }

bool RecordFile::belongsTo(std::string_view folderID) const {
    // All four conditions are needed: the prefix test alone would also accept a shortened id.
    return id == folderID && isDocumentID(id) && isLowerHex(sha256, 64) && sha256.starts_with(id);
}

RecordFile::RecordFile(std::string id, std::string sha256, std::string path, FileType fileType,
                       std::int64_t byteSize, std::optional<Instant> fileModifiedAt, const Clock& clock)
    : id(std::move(id)),
      sha256(std::move(sha256)),
      path(std::move(path)),
      fileType(fileType),
      byteSize(byteSize),
      fileModifiedAt(wholeSeconds(fileModifiedAt)),
      addedAt(*wholeSeconds(clock())),
      status(initialStatus(this->fileType)) {
    // The parameter path has been moved from, so the member is read through this. "Labs/blood.pdf"
    // gives "blood.pdf"; a path without a slash is its own filename.
    const auto slash = this->path.rfind('/');
    filename = slash == std::string::npos ? this->path : this->path.substr(slash + 1);
}

DocumentStatus RecordFile::initialStatus(FileType fileType) {
    return fileType == FileType::unsupported ? DocumentStatus::unsupported : DocumentStatus::new_;
}

DocumentStatus RecordFile::statusWhenFoundAgain() const {
    if (fileType == FileType::unsupported) return DocumentStatus::unsupported;
    // A processing block shows that a run was completed, so the document need not be processed
    // again; without one it starts over as new.
    return processing ? DocumentStatus::processed : DocumentStatus::new_;
}

nlohmann::json RecordFile::toJSON() const { return jsonRecord::encode(*this); }

std::optional<RecordFile> RecordFile::fromJSON(const nlohmann::json& value) {
    return jsonRecord::tryDecode<RecordFile>(value);
}

}  // namespace zelt

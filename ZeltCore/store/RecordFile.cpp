#include "ZeltCore/store/RecordFile.hpp"

#include <algorithm>

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"

namespace zelt {

namespace {

// Record files keep whole seconds; so does a new record, so that it reads back equal.
std::optional<Instant> wholeSeconds(std::optional<Instant> instant) {
    if (!instant) return std::nullopt;
    return std::chrono::floor<std::chrono::seconds>(*instant);
}

bool isLowerHex(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

bool RecordFile::isDocumentID(std::string_view id) { return isLowerHex(id, 16); }

bool RecordFile::belongsTo(std::string_view folderID) const {
    return id == folderID && isDocumentID(id) && isLowerHex(sha256, 64) && sha256.starts_with(id);
}

RecordFile::RecordFile(std::string id, std::string sha256, std::string path, std::string fileType,
                       std::int64_t byteSize, std::optional<Instant> fileModifiedAt, const Clock& clock)
    : id(std::move(id)),
      sha256(std::move(sha256)),
      path(std::move(path)),
      fileType(std::move(fileType)),
      byteSize(byteSize),
      fileModifiedAt(wholeSeconds(fileModifiedAt)),
      addedAt(*wholeSeconds(clock())),
      status(initialStatus(this->fileType)) {
    const auto slash = this->path.rfind('/');
    filename = slash == std::string::npos ? this->path : this->path.substr(slash + 1);
}

std::string RecordFile::initialStatus(std::string_view fileType) {
    return std::string(fileType == "unsupported" ? DocumentStatus::unsupported : DocumentStatus::new_);
}

std::string RecordFile::statusWhenFoundAgain() const {
    if (fileType == "unsupported") return std::string(DocumentStatus::unsupported);
    return std::string(processing ? DocumentStatus::processed : DocumentStatus::new_);
}

nlohmann::json RecordFile::toJSON() const {
    JSONObjectWriter object;
    object.set("id", id)
        .set("sha256", sha256)
        .set("path", path)
        .set("filename", filename)
        .set("file_type", fileType)
        .set("byte_size", byteSize)
        .set("file_modified_at", fileModifiedAt)
        .set("added_at", addedAt)
        .set("page_count", pageCount)
        .set("status", status)
        .set("status_detail", statusDetail)
        .set("user", user.toJSON());
    if (processing) object.set("processing", processing->toJSON());
    return object.take();
}

std::optional<RecordFile> RecordFile::fromJSON(const nlohmann::json& value) {
    try {
        const JSONObjectReader reader(value);
        RecordFile record;
        record.id = reader.text("id");
        record.sha256 = reader.text("sha256");
        record.path = reader.text("path");
        record.filename = reader.text("filename");
        record.fileType = reader.text("file_type");
        record.byteSize = reader.integer("byte_size");
        record.fileModifiedAt = reader.optionalDate("file_modified_at");
        record.addedAt = reader.date("added_at");
        record.pageCount = reader.optionalInteger("page_count");
        record.status = reader.text("status");
        record.statusDetail = reader.optionalText("status_detail");
        if (const nlohmann::json* processing = reader.find("processing")) {
            record.processing = ProcessingInfo::decode(*processing);
        }
        record.user = UserEdits::decode(reader.require("user"));
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelt

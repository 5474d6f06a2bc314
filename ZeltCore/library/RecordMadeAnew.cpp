#include "ZeltCore/library/RecordMadeAnew.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/library/UserEditsInIndex.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/util/ISO.hpp"

namespace zelt {
namespace {

// The pipeline version and OCR model the document's page files name; the version the pipeline
// has now where there are none.
void takeFromPages(const RecordStore& records, std::string_view id, ProcessingInfo& info) {
    const std::vector<PageFile> pages = records.loadPages(id);
    info.pipelineVersion = Library::pipelineVersion;
    if (pages.empty()) return;
    info.pipelineVersion = std::max_element(pages.begin(), pages.end(), [](const PageFile& a, const PageFile& b) {
                               return a.pipelineVersion < b.pipelineVersion;
                           })->pipelineVersion;
    if (info.ocrModel) return;
    const auto named = std::find_if(pages.begin(), pages.end(), [](const PageFile& page) { return page.model; });
    if (named != pages.end()) info.ocrModel = named->model;
}

// A run that got to its end: its extraction, and the rendering written after it. Processed when
// the rendering was written.
std::optional<ProcessingInfo> processingInTheFiles(const RecordStore& records, std::string_view id) {
    if (!records.loadExtraction(id)) return std::nullopt;
    struct stat status {};
    const std::filesystem::path rendering = records.recordPath(id).parent_path() / "document.en.md";
    if (::stat(rendering.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    ProcessingInfo info;
    info.processedAt = Instant(std::chrono::seconds(status.st_mtim.tv_sec));
    takeFromPages(records, id, info);
    return info;
}

// The processing the row tells: when and with which model, if it was ever processed.
std::optional<ProcessingInfo> processingInTheRow(const Row& row, const RecordStore& records, std::string_view id) {
    const std::optional<std::string> processedAt = row.string("processed_at");
    const std::optional<Instant> at = processedAt ? ISO::parseDateTime(*processedAt) : std::nullopt;
    if (!at) return std::nullopt;
    ProcessingInfo info;
    info.processedAt = at;
    info.ocrModel = row.string("model");
    takeFromPages(records, id, info);
    return info;
}

// The status of a record the row holds, as a record holds it; nothing for the statuses the index
// derives from the user's edits ("ignored", "duplicate") and for "missing" (the file is there).
std::optional<DocumentStatus> recordStatusInTheRow(const Row& row) {
    const std::optional<DocumentStatus> status = parse<DocumentStatus>(row.string("status").value_or(""));
    if (status == DocumentStatus::missing) return std::nullopt;
    if (status == DocumentStatus::processing) return DocumentStatus::new_;  // a run cut off
    return status;
}

}  // namespace

bool carryIntoRecordMadeAnew(Database& db, const RecordStore& records, RecordFile& fresh) {
    bool editsFromIndex = false;
    if (std::optional<UserEdits> edits = userEditsInIndex(db, records, fresh.id)) {
        editsFromIndex = *edits != UserEdits{};
        fresh.user = std::move(*edits);
    }
    const std::vector<Row> rows = db.query(
        "SELECT sha256, status, status_detail, page_count, model, processed_at, added_at FROM documents WHERE id = ?",
        {fresh.id});
    const Row* row = !rows.empty() && rows.front().string("sha256") == fresh.sha256 ? &rows.front() : nullptr;
    std::optional<DocumentStatus> status;
    if (row) {
        if (const std::optional<std::string> added = row->string("added_at")) {
            if (const std::optional<Instant> at = ISO::parseDateTime(*added)) fresh.addedAt = *at;
        }
        fresh.pageCount = row->integer("page_count");
        fresh.processing = processingInTheRow(*row, records, fresh.id);
        status = recordStatusInTheRow(*row);
    }
    if (!fresh.processing && (!status || status == DocumentStatus::processed)) {
        fresh.processing = processingInTheFiles(records, fresh.id);
    }
    if (fresh.fileType == FileType::unsupported) return editsFromIndex;
    fresh.status = status.value_or(fresh.statusWhenFoundAgain());
    if (status == DocumentStatus::failed || status == DocumentStatus::locked) {
        fresh.statusDetail = row->string("status_detail");
    }
    return editsFromIndex;
}

std::string recordMadeAnewLine(std::string_view documentPath, bool editsFromIndex, std::string_view keptRelative) {
    return std::string(documentPath) + ": its record could not be read and was made anew" +
           (editsFromIndex ? " with the edits the index held" : "") + "; the old one is kept as " +
           std::string(keptRelative);
}

}  // namespace zelt

// The queue of documents to process: pending documents, locked PDFs and page counts.

#include <string_view>

#include "ZeltCore/processing/Pipeline.hpp"
#include "ZeltCore/platform/RenderError.hpp"
#include "ZeltCore/processing/Renderer.hpp"

namespace zelt {

namespace {

// The statement must return a column called "id"; rows without a text there are skipped, and the
// query's order is kept.
std::vector<std::string> identifiers(Database& db, std::string_view sql) {
    std::vector<std::string> ids;
    for (const Row& row : db.query(sql, {})) {
        if (std::optional<std::string> id = row.string("id")) ids.push_back(std::move(*id));
    }
    return ids;
}

}  // namespace

// "failed" documents are offered again, and so are those left at "processing" by a run that never
// finished. "locked" ones stay out until their status changes.
std::vector<std::string> Pipeline::pendingIDs(Database& db) {
    return identifiers(db, "SELECT id FROM documents WHERE status IN ('new','failed','processing') ORDER BY doc_date, "
                           "filename");
}

std::int64_t Pipeline::retryLocked() {
    // One copy of the settings serves the whole loop, so a change made meanwhile counts from the
    // next call.
    const Settings current = settings();
    RecordLocks& locks = library_.recordLocks();
    std::int64_t unlocked = 0;
    for (const std::string& id : identifiers(library_.db(), "SELECT id FROM documents WHERE status = 'locked'")) {
        library_.records().update(
            id,
            [&](RecordFile& record) {
                // Asked inside the update, right before the record would change, because a
                // document may have entered processing after the list was read. Its status then
                // belongs to that run.
                if (locks.isProcessing(id)) return false;
                std::optional<int> pages;
                try {
                    pages = Renderer::openPDF(library_.paths().absolute(record.path), current).pageCount();
                } catch (const std::exception&) {
                    // Whatever stops the file from opening, be it a password still unknown or a
                    // file that has gone, leaves the record "locked" for a later try.
                    return false;
                }
                record.status = DocumentStatus::new_;
                // The detail explained the lock and would be false beside the status "new".
                record.statusDetail.reset();
                record.pageCount = *pages;
                return true;
            },
            [&] {
                library_.index(id);
                ++unlocked;
            });
    }
    return unlocked;
}

void Pipeline::refreshPageCounts() {
    const Settings current = settings();
    RecordLocks& locks = library_.recordLocks();
    // The list is complete before the first update, since the updates fill in the very column that
    // the query filters on.
    const std::vector<std::string> ids = identifiers(
        library_.db(), "SELECT id FROM documents WHERE page_count IS NULL AND file_type <> 'unsupported'");
    for (const std::string& id : ids) {
        library_.records().update(
            id,
            [&](RecordFile& record) {
                if (locks.isProcessing(id)) return false;
                const RecordFile before = record;
                const std::filesystem::path file = library_.paths().absolute(record.path);
                // The condition tests whether a count is present, not its value, so a count of 0
                // would be stored as well.
                if (std::optional<int> count = Renderer::pageCount(file, record.fileType, current)) {
                    record.pageCount = *count;
                } else if (record.fileType == FileType::pdf) {
                    try {
                        // Opened just for the exception it may throw: that tells a protected PDF
                        // from one that fails for another reason, whose status is left as it was.
                        Renderer::openPDF(file, current);
                    } catch (const RenderError& error) {
                        if (error.kind() == RenderError::Kind::locked) {
                            record.status = DocumentStatus::locked;
                            // The page count stays empty, so this document is selected again next
                            // time. Setting the same status and text again leaves the record equal
                            // to `before`, and nothing is rewritten.
                            record.statusDetail = RenderError::locked(record.filename).what();
                        }
                    } catch (const std::exception&) {
                        // A damaged or vanished file keeps its state.
                    }
                }
                // Rewriting an unchanged record would touch every page-less document after each scan.
                return record != before;
            },
            [&] {
                library_.index(id);
                // Indexing clears the document's about-other mark; the propagation sets it again.
                try {
                    library_.propagateAboutOther();
                } catch (const std::exception&) {
                    // The marks are refreshed again after the next change.
                }
            });
    }
}

}  // namespace zelt

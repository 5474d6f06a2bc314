#include "ZeltCore/library/UserEditsInIndex.hpp"

#include <string>

#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt {
namespace {

// The title the index gives a document the user did not name: the extraction's, or without one
// the file name. Nothing when it cannot be told: the extraction file is not the one the row was
// derived with (its summary differs), or is gone.
std::optional<std::string> derivedTitle(const Row& row, const RecordStore& records, std::string_view id) {
    const std::optional<std::string> summary = row.string("summary_en");
    if (!summary) return row.string("filename");
    const std::optional<Extraction> extraction = records.loadExtraction(id);
    if (!extraction || extraction->summaryEn != *summary) return std::nullopt;
    return extraction->title;
}

}  // namespace

std::optional<UserEdits> userEditsInIndex(Database& db, const RecordStore& records, std::string_view id) {
    const std::vector<Row> rows = db.query(
        "SELECT title, filename, tags, notes, status, doc_date, doc_date_source, duplicate_of, summary_en "
        "FROM documents WHERE id = ?",
        {id});
    if (rows.empty()) return std::nullopt;
    const Row& row = rows.front();
    UserEdits edits;
    edits.notes = row.string("notes");
    edits.tags = text::split(row.string("tags").value_or(""), ",");
    if (row.string("status") == "ignored") edits.ignored = true;
    if (row.string("doc_date_source") == "user") edits.date = row.string("doc_date");
    edits.duplicateOf = row.string("duplicate_of");
    const std::optional<std::string> title = row.string("title");
    if (title && !title->empty()) {
        const std::optional<std::string> derived = derivedTitle(row, records, id);
        if (derived && *derived != *title) edits.title = title;
    }
    return edits;
}

}  // namespace zelt

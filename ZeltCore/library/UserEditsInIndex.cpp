#include "ZeltCore/library/UserEditsInIndex.hpp"

#include <string>

#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt {
namespace {

// What the index gives a document the user did not name or type: the extraction's title and
// type, or without an extraction the file name and no type.
struct TheIndexGives {
    std::optional<std::string> title;
    std::optional<std::string> documentType;
};

// What the index derived for the row by itself. Nothing when it cannot be told: the extraction
// file is not the one the row was derived with (its summary differs), or is gone.
std::optional<TheIndexGives> derivedByTheIndex(const Row& row, const RecordStore& records, std::string_view id) {
    const std::optional<std::string> summary = row.string("summary_en");
    if (!summary) return TheIndexGives{row.string("filename"), std::nullopt};
    const std::optional<Extraction> extraction = records.loadExtraction(id);
    if (!extraction || extraction->summaryEn != *summary) return std::nullopt;
    return TheIndexGives{extraction->title, extraction->documentType};
}

// The row's text where it is not what the index derives by itself; `known`'s where that cannot
// be told.
std::optional<std::string> setByHand(const std::optional<std::string>& indexed,
                                     const std::optional<TheIndexGives>& derived,
                                     std::optional<std::string> TheIndexGives::*field,
                                     const std::optional<std::string>& known) {
    if (!derived) return known;
    if (!indexed || indexed->empty() || *indexed == (*derived).*field) return std::nullopt;
    return indexed;
}

}  // namespace

std::optional<UserEdits> userEditsInIndex(Database& db, const RecordStore& records, std::string_view id,
                                          const UserEdits& known) {
    const std::vector<Row> rows = db.query(
        "SELECT title, filename, document_type, tags, notes, status, doc_date, doc_date_source, duplicate_of, "
        "summary_en FROM documents WHERE id = ?",
        {id});
    if (rows.empty()) return std::nullopt;
    const Row& row = rows.front();
    UserEdits edits;
    edits.notes = row.string("notes");
    edits.tags = text::split(row.string("tags").value_or(""), ",");
    if (row.string("status") == "ignored") edits.ignored = true;
    if (row.string("doc_date_source") == "user") edits.date = row.string("doc_date");
    edits.duplicateOf = row.string("duplicate_of");
    const std::optional<TheIndexGives> derived = derivedByTheIndex(row, records, id);
    edits.title = setByHand(row.string("title"), derived, &TheIndexGives::title, known.title);
    edits.documentType =
        setByHand(row.string("document_type"), derived, &TheIndexGives::documentType, known.documentType);
    return edits;
}

}  // namespace zelt

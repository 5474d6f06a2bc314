/*
 * Turns a database row into a document record by column name, and splits the record's
 * comma-separated tags on request. Missing required texts become empty strings, while the other
 * columns stay optional, so absent and empty remain distinct there.
 */
#include "Zeltara/Model/DocRow.hpp"

#include "ZeltCore/store/Row.hpp"

namespace zeltara {

DocRow DocRow::fromRow(const zelt::Row& row) {
    DocRow doc;
    doc.id = row.string("id").value_or("");
    doc.filename = row.string("filename").value_or("");
    // Needs the filename read just above, which stands in for a missing title.
    doc.title = row.string("title").value_or(doc.filename);
    doc.path = row.string("path").value_or("");
    doc.fileType = row.string("file_type").value_or("");
    doc.status = row.string("status").value_or("");
    doc.statusDetail = row.string("status_detail");
    doc.language = row.string("language");
    doc.docDate = row.string("doc_date");
    doc.docDateSource = row.string("doc_date_source");
    doc.documentType = row.string("document_type");
    doc.specialty = row.string("specialty");
    doc.provider = row.string("provider");
    doc.facility = row.string("facility");
    doc.pageCount = row.integer("page_count");
    doc.summary = row.string("summary_en");
    doc.tags = row.string("tags");
    doc.duplicateOf = row.string("duplicate_of");
    doc.aboutOther = row.string("about_other");
    return doc;
}

std::vector<std::string> DocRow::tagList() const {
    std::vector<std::string> list;
    if (!tags) return list;
    std::size_t start = 0;
    while (start <= tags->size()) {
        const std::size_t comma = tags->find(',', start);
        const std::size_t end = comma == std::string::npos ? tags->size() : comma;
        // Empty pieces are skipped but spaces are kept: "a,,b" gives "a" and "b", while "a, b"
        // gives "a" and " b".
        if (end > start) list.push_back(tags->substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return list;
}

}  // namespace zeltara

/*
 * Reads rows of the document index for display and condenses the index into one text for
 * comparison. The listing passes each row through a strict conversion, marks those whose id is
 * among the imported logs, and hands a row that does not convert to the failure list as a
 * sentence. The mail reads skip that conversion, and the signature takes raw column texts. Nothing
 * is kept between calls, so each result shows the tables as they were when queried.
 */
#include "ZeltCore/documents/DocumentReads.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ImportedLogs.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::DocumentReads {
namespace {

// None when the row's status or file type is not a text this program writes: such a row is
// left out, as a record file with one is not read at all.
std::optional<DocRow> docRowOf(const Row& row) {
    const auto fileType = parse<FileType>(row.string("file_type").value_or(""));
    const auto status = parse<IndexStatus>(row.string("status").value_or(""));
    if (!fileType || !status) return std::nullopt;
    DocRow doc;
    doc.id = row.string("id").value_or("");
    doc.filename = row.string("filename").value_or("");
    // A row without a title shows its file name, so the filename must be filled in before this
    // line.
    doc.title = row.string("title").value_or(doc.filename);
    doc.path = row.string("path").value_or("");
    doc.fileType = *fileType;
    doc.status = *status;
    // From here on an absent value stays absent instead of becoming an empty text, so a reader can
    // tell "not known" from "known and blank".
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

}  // namespace

std::vector<DocRow> listed(Database& db, ReadFailures* failures) {
    // Fetched once before the loop, so that each row costs a lookup in a set and not a query of
    // its own.
    const std::set<std::string> importedLogs = importedLogDocuments(db);
    std::vector<DocRow> rows;
    for (const Row& row :
         db.query("SELECT * FROM documents WHERE status <> 'missing' ORDER BY doc_date DESC, filename", {})) {
        if (auto doc = docRowOf(row)) {
            doc->importedLog = importedLogs.contains(doc->id);
            rows.push_back(std::move(*doc));
        } else if (failures) {
            // A list one document short would pass for the whole list: the reader is told.
            failures->push_back(unknownRow(row.string("path").value_or(row.string("id").value_or(""))));
        }
    }
    return rows;
}

std::string unknownRow(const std::string& path) {
    // The path is made valid UTF-8 first, because a file name can hold bytes that would break the
    // message as text.
    return "The index lists \u201C" + text::toValidUTF8(path) +
           "\u201D with a status or file type this version of Zelt does not know, so it is not listed.";
}

std::vector<MailDocument> mailDocuments(Database& db) {
    std::vector<MailDocument> documents;
    for (const Row& row :
         db.query("SELECT id, path, filename FROM documents WHERE path LIKE 'Mail/%' AND status <> 'missing'", {})) {
        // Status and file type are not parsed here, so a row that `listed` leaves out as unknown
        // can still appear among these.
        documents.push_back({row.string("id"), row.string("path"), row.string("filename")});
    }
    return documents;
}

// Missing documents are included, unlike in the reads above, so a file that vanishes changes the
// text through its status. A missing document "d1" at "a.pdf" without a page count gives
// "d1|missing|a.pdf|-1".
std::string scanSignature(Database& db) {
    std::vector<std::string> documents;
    for (const Row& row : db.query("SELECT id, status, path, page_count FROM documents", {})) {
        const auto pages = row.integer("page_count");
        documents.push_back(row.string("id").value_or("") + "|" + row.string("status").value_or("") + "|" +
                            row.string("path").value_or("") + "|" + numbers::integer(pages.value_or(-1)));
    }
    std::vector<std::string> studies;
    for (const Row& row : db.query("SELECT id, detail_json FROM imaging_studies", {})) {
        studies.push_back(row.string("id").value_or("") + "|" + row.string("detail_json").value_or(""));
    }
    // The queries state no order, so the lines are sorted: otherwise the same contents could give
    // two different texts and look like a change.
    std::sort(documents.begin(), documents.end());
    std::sort(studies.begin(), studies.end());
    std::string text;
    // Documents come before studies, with a line break only between lines. Two empty tables give
    // an empty text.
    for (const auto* lines : {&documents, &studies}) {
        for (const std::string& line : *lines) text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

}  // namespace zelt::DocumentReads

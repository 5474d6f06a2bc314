#pragma once

// Which documents the Documents screen lists and in what order: plain functions over the
// model's document list and mail maps, free of widgets.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zeltara::documents {

using Envelopes = std::map<std::string, zelt::MailImport::Envelope>;

// The mail side of the document list: e-mail envelopes by document id and the e-mail each
// attachment came with. Borrowed from the model for one computation.
struct MailLookup {
    const Envelopes& emails;
    const std::map<std::string, std::string>& attachmentOf;

    bool isEmail(const std::string& id) const { return emails.count(id) > 0; }
    bool isAttachment(const std::string& id) const { return attachmentOf.count(id) > 0; }
    // The envelope of an e-mail, or of the e-mail an attachment came with.
    const zelt::MailImport::Envelope* envelope(const std::string& id) const;
    std::int64_t emailCount() const { return static_cast<std::int64_t>(emails.size()); }
    std::int64_t attachmentCount() const { return static_cast<std::int64_t>(attachmentOf.size()); }
};

// The narrowing the screen applies on top of the scope.
struct DocumentFilter {
    std::string scope = "active";
    std::string text;  // not trimmed: a single space is a filter
    std::string type = "all";
    std::string kind = "all";
    std::optional<std::string> tag;
    std::optional<std::string> thread;

    bool operator==(const DocumentFilter&) const = default;
};

enum class SortColumn { date, title };

struct SortKey {
    SortColumn column = SortColumn::date;
    bool ascending = false;

    bool operator==(const SortKey&) const = default;
};

// Newest first.
inline const std::vector<SortKey>& defaultSortOrder() {
    static const std::vector<SortKey> order{{SortColumn::date, false}};
    return order;
}

// The count a scope shows in its picker: the whole list, whatever else is filtered.
std::int64_t scopeCount(const std::string& scope, const std::vector<DocRow>& documents, std::int64_t activeCount);

// The kind filter in effect. The picker exists only while the library holds e-mail; without
// it a stored "messages" (or "documents") would hide documents with no way to undo it, so a
// hidden picker means every kind.
std::string effectiveKind(const std::string& stored, bool pickerShown);

// Whether one document passes every condition of the filter.
bool passes(const DocRow& row, const DocumentFilter& filter, const MailLookup& mail);

// The filter with each of the screen's own narrowings (text, type, tag) that hides `row`
// dropped, so that a document opened from elsewhere is listed; the scope, kind and thread are
// left as they are (opening a document sets those).
DocumentFilter revealing(const DocRow& row, DocumentFilter filter, const MailLookup& mail);

// The rows of the table: the documents that pass, sorted by `order` (stable).
std::vector<DocRow> documentRows(const std::vector<DocRow>& documents, const DocumentFilter& filter,
                                 const MailLookup& mail, const std::vector<SortKey>& order);

// Stable sort by the keys in turn; keys compare as plain text (code points after NFC).
void sortRows(std::vector<DocRow>& rows, const std::vector<SortKey>& order);

// Every distinct document type of the whole list, ascending as plain text.
std::vector<std::string> documentTypes(const std::vector<DocRow>& documents);

// "lab_report" → "Lab Report".
std::string typeLabel(const std::string& type);

// The documents of the selection, found in the list (ids without one dropped), newest first.
std::vector<DocRow> selectedDocuments(const std::set<std::string>& ids, const std::vector<DocRow>& documents);

}  // namespace zeltara::documents

/*
 * Narrows and orders the document list using nothing but the values passed in. documentRows puts
 * each document through passes and hands the survivors to sortRows, which selectedDocuments uses
 * as well. revealing calls passes again with one narrowing at a time, to learn which of them hides
 * a row. Text is matched with both sides folded, so case is ignored while accents still count.
 */
#include "Zeltara/Documents/DocumentRows.hpp"

#include <algorithm>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara::documents {
namespace {

// Case-insensitive, accents significant.
std::string folded(const std::string& text) { return zelt::text::fold(text, true, false); }

// Only `text` is folded here; `needle` must come folded already, so that a search over several
// fields folds it once. An absent text counts as empty.
bool containsFolded(const std::optional<std::string>& text, const std::string& needle) {
    return zelt::text::contains(folded(text.value_or("")), needle);
}

// The title is returned in place, but the date has to be put somewhere: it goes into the caller's
// `date`, which must live as long as the returned reference is used.
const std::string& sortText(const DocRow& row, SortColumn column, std::string& date) {
    if (column == SortColumn::title) return row.title;
    date = row.sortDate();
    return date;
}

}  // namespace

// The pointer leads into the borrowed `emails` map, so it holds only while that map is unchanged.
// An attachment whose e-mail is not in `emails` gives null, just like a plain document.
const zelt::MailImport::Envelope* MailLookup::envelope(const std::string& id) const {
    if (auto own = emails.find(id); own != emails.end()) return &own->second;
    if (auto parent = attachmentOf.find(id); parent != attachmentOf.end()) {
        if (auto message = emails.find(parent->second); message != emails.end()) return &message->second;
    }
    return nullptr;
}

std::int64_t scopeCount(const std::string& scope, const std::vector<DocRow>& documents, std::int64_t activeCount) {
    if (scope == "active") return activeCount;
    // Only these three scopes are counted row by row. Anything else, "all" or an unknown value,
    // gets the size of the list.
    if (scope != "attention" && scope != "ignored" && scope != "duplicates") {
        return static_cast<std::int64_t>(documents.size());
    }
    return std::count_if(documents.begin(), documents.end(),
                         [&](const DocRow& row) { return AppModel::inScope(scope, row); });
}

std::string effectiveKind(const std::string& stored, bool pickerShown) {
    if (!pickerShown) return "all";
    return stored;
}

bool passes(const DocRow& row, const DocumentFilter& filter, const MailLookup& mail) {
    if (!AppModel::inScope(filter.scope, row)) return false;
    if (filter.type != "all" && row.documentType != filter.type) return false;
    const bool email = mail.isEmail(row.id);
    const bool attachment = mail.isAttachment(row.id);
    // "messages" keeps e-mails and attachments, and a kind other than "all" and "messages" keeps
    // the rest. An attachment thus passes under "all" and "messages" but not under "documents".
    if (filter.kind == "messages" && !email && !attachment) return false;
    if (filter.kind != "all" && filter.kind != "messages" && (email || attachment)) return false;
    // An attachment belongs to the thread of its e-mail, through MailLookup::envelope. A document
    // without an envelope is in no thread and fails.
    if (filter.thread) {
        const zelt::MailImport::Envelope* envelope = mail.envelope(row.id);
        if (!envelope || envelope->thread() != *filter.thread) return false;
    }
    if (filter.tag) {
        const std::vector<std::string> tags = row.tagList();
        // A tag must match whole and in the same case: choosing "lab" does not list a document
        // tagged "labs". The text filter below is looser and finds "lab" inside it.
        if (std::find(tags.begin(), tags.end(), *filter.tag) == tags.end()) return false;
    }
    if (filter.text.empty()) return true;
    const std::string needle = folded(filter.text);
    for (const auto* field : {&row.provider, &row.tags, &row.specialty}) {
        if (containsFolded(*field, needle)) return true;
    }
    if (containsFolded(row.title, needle) || containsFolded(row.filename, needle)) return true;
    // Sender and subject are searched for the e-mail itself, not for its attachments. `at` cannot
    // throw, since `email` was read from the same map.
    if (email) {
        const zelt::MailImport::Envelope& envelope = mail.emails.at(row.id);
        if (containsFolded(envelope.from, needle) || containsFolded(envelope.subject, needle)) return true;
    }
    return false;
}

// Each probe is a fresh filter with a single narrowing set, so one that hides the row cannot get
// another dropped. The scope must be "all" in each: the default "active" could fail the row by
// itself and clear everything.
DocumentFilter revealing(const DocRow& row, DocumentFilter filter, const MailLookup& mail) {
    DocumentFilter type;
    type.scope = "all";
    type.type = filter.type;
    if (!passes(row, type, mail)) filter.type = "all";
    DocumentFilter tag;
    tag.scope = "all";
    tag.tag = filter.tag;
    if (!passes(row, tag, mail)) filter.tag.reset();
    DocumentFilter text;
    text.scope = "all";
    text.text = filter.text;
    if (!passes(row, text, mail)) filter.text.clear();
    return filter;
}

// The first key that differs decides. When all are equal the comparison is false both ways, so
// such rows keep their incoming order; an empty `order` changes nothing.
void sortRows(std::vector<DocRow>& rows, const std::vector<SortKey>& order) {
    std::stable_sort(rows.begin(), rows.end(), [&](const DocRow& a, const DocRow& b) {
        for (const SortKey& key : order) {
            std::string dateA, dateB;
            const int compared = zelt::text::compareCodePoints(sortText(a, key.column, dateA),
                                                               sortText(b, key.column, dateB));
            if (compared != 0) return key.ascending ? compared < 0 : compared > 0;
        }
        return false;
    });
}

std::vector<DocRow> documentRows(const std::vector<DocRow>& documents, const DocumentFilter& filter,
                                 const MailLookup& mail, const std::vector<SortKey>& order) {
    std::vector<DocRow> rows;
    for (const DocRow& row : documents) {
        if (passes(row, filter, mail)) rows.push_back(row);
    }
    sortRows(rows, order);
    return rows;
}

std::vector<std::string> documentTypes(const std::vector<DocRow>& documents) {
    std::vector<std::string> types;
    for (const DocRow& row : documents) {
        if (row.documentType && std::find(types.begin(), types.end(), *row.documentType) == types.end()) {
            types.push_back(*row.documentType);
        }
    }
    std::sort(types.begin(), types.end(),
              [](const std::string& a, const std::string& b) { return zelt::text::compareCodePoints(a, b) < 0; });
    return types;
}

std::string typeLabel(const std::string& type) {
    std::string label;
    for (const std::string& word : zelt::text::split(zelt::text::replaceAll(type, "_", " "), " ")) {
        if (!label.empty()) label += ' ';
        // The first letter is cut as a grapheme, so a letter with a combining accent stays in one
        // piece, and its size in bytes tells where the rest begins. "LAB_report" becomes "Lab
        // Report".
        label += zelt::text::upper(zelt::text::graphemePrefix(word, 1)) +
                 zelt::text::lower(word.substr(zelt::text::graphemePrefix(word, 1).size()));
    }
    return label;
}

// The set yields ids in their own order, which says nothing about dates, hence the sort at the
// end. Documents with equal dates stay in id order.
std::vector<DocRow> selectedDocuments(const std::set<std::string>& ids, const std::vector<DocRow>& documents) {
    std::vector<DocRow> chosen;
    for (const std::string& id : ids) {
        const auto found = std::find_if(documents.begin(), documents.end(), [&](const DocRow& row) { return row.id == id; });
        if (found != documents.end()) chosen.push_back(*found);
    }
    sortRows(chosen, defaultSortOrder());
    return chosen;
}

}  // namespace zeltara::documents

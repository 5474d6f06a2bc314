/*
 * Words what the screen shows from counts, rows and mail envelopes, without touching a widget. For
 * the Trash, trashedItems first reduces each document to a file and a folder, and trashExplanation
 * and trashedItemLines then word that list. titleCell gathers the texts, marks and spoken label of
 * a row into one value that can be compared with an earlier one.
 */
#include "Zeltara/Documents/DocumentTexts.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/BadgeRules.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::documents {
namespace {

std::string number(std::int64_t n) { return zelt::numbers::integer(n); }

}  // namespace

std::string counted(std::int64_t n, const std::string& noun) { return zelt::text::counted(n, noun); }

// The number and order of the items must not depend on the counts: the screen fills its picker
// once and later replaces only the texts, by position. The values are the scope names that
// scopeCount and DocumentFilter use.
std::vector<PickerItem> scopeItems(const std::vector<DocRow>& documents, std::int64_t activeCount) {
    const std::vector<std::pair<std::string, std::string>> scopes{{"Active", "active"},
                                                                  {"Needs attention", "attention"},
                                                                  {"Ignored", "ignored"},
                                                                  {"Versions", "duplicates"},
                                                                  {"All", "all"}};
    std::vector<PickerItem> items;
    for (const auto& [title, value] : scopes) {
        items.push_back({title + " (" + number(scopeCount(value, documents, activeCount)) + ")", value});
    }
    return items;
}

// The messages count adds both mail maps: 3 e-mails with 2 attachments give "(5)". As with the
// scopes, the order is fixed because the texts are updated by position.
std::vector<PickerItem> kindItems(const MailLookup& mail) {
    return {{"Everything", "all"},
            {"Documents", "documents"},
            {"Messages & attachments (" + number(mail.emailCount() + mail.attachmentCount()) + ")", "messages"}};
}

std::string kindTooltip(const MailLookup& mail) {
    return "Documents, or e-mail correspondence imported from Mail (" + counted(mail.emailCount(), "message") +
           ") with its " + counted(mail.attachmentCount(), "attachment");
}

std::string tagMenuLabel(const std::optional<std::string>& tag) { return tag ? "#" + *tag : "Tags"; }

std::string duplicatesBannerText(std::int64_t groups) {
    return counted(groups, "possible duplicate") + " \u2014 the same visit may be counted twice.";
}

bool showsDuplicatesBanner(std::int64_t groups, const std::string& scope) { return groups > 0 && scope == "active"; }

std::string footerText(std::size_t rows) { return counted(static_cast<std::int64_t>(rows), "document"); }

EmptyState emptyTable(const std::string& filter) {
    // Only the text filter is known here, so a list emptied by another narrowing gets this general
    // text too.
    if (filter.empty()) {
        // The refresh shortcut is Ctrl+R here.
        return {"No documents here",
                "Nothing in this list. Choose another scope above, or add files to the Medical folder and press Ctrl+R."};
    }
    return {"No matches", "No document matches \u201C" + filter + "\u201D in this list."};
}

EmptyState noSelection(std::int64_t activeCount) {
    return {"Select a document", counted(activeCount, "active document") +
                                     ". Select several (Ctrl-click) to tag, merge, ignore or trash them together."};
}

std::string trashQuestion(const std::vector<std::string>& targets, const std::optional<DocRow>& single) {
    // A single target whose row was not found has no file name to show and falls through to "1
    // document".
    if (targets.size() == 1 && single) return "Move \u201C" + single->filename + "\u201D to the Trash?";
    return "Move " + counted(static_cast<std::int64_t>(targets.size()), "document") + " to the Trash?";
}

namespace {

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

constexpr const char* restoreBoth =
    " You can restore the document from there by restoring both at once; the file alone comes back as a new "
    "document, without them.";

}  // namespace

TrashedItems trashedItems(const std::string& id, const std::optional<DocRow>& row) {
    // The folder is named for every document, the file only where the row is known and not
    // missing. An unknown row is thus described like one whose file is missing.
    TrashedItems items{std::nullopt, id};
    // A missing document's file is not there to move.
    if (row && row->status != zelt::IndexStatus::missing) items.file = row->filename;
    return items;
}

// One document with a file, one without, and several each get their own wording, since only a
// single document can be named in the sentence.
std::string trashExplanation(const std::vector<TrashedItems>& documents) {
    if (documents.size() == 1 && documents.front().file) {
        return "The source file and its transcription, translation and extracted data go to the Trash as two items: " +
               quoted(*documents.front().file) + " and the folder " + quoted(documents.front().folder) + "." +
               restoreBoth;
    }
    if (documents.size() == 1) {
        return "The document's file is missing; its transcription, translation and extracted data go to the "
               "Trash as the folder " +
               quoted(documents.front().folder) + ". You can restore it from there.";
    }
    return "The source files and their transcriptions, translations and extracted data go to the Trash as two items "
           "each: the file and the folder named by its document's id (the details list them). You can restore "
           "a document from there by restoring both at once; a file alone comes back as a new document, without "
           "them.";
}

std::string trashedItemLines(const std::vector<TrashedItems>& documents) {
    std::string lines;
    for (const TrashedItems& items : documents) {
        // The line break goes between entries, so the text neither starts nor ends with an empty
        // line.
        if (!lines.empty()) lines += '\n';
        lines += items.file ? quoted(*items.file) + " and " + quoted(items.folder) : quoted(items.folder);
    }
    return lines;
}

// `threadSizes` gives the number of messages by thread, under the same key as Envelope::thread.
TitleCell titleCell(const DocRow& row, const MailLookup& mail, const std::map<std::string, std::int64_t>& threadSizes) {
    TitleCell cell;
    cell.date = Fmt::date(row.docDate);
    cell.dateFromFilename = row.docDateSource == "filename";
    cell.dimmed = !zelt::isActive(row.status);
    cell.aboutOther = row.aboutOther.has_value();
    // Narrower than `aboutOther`: an ignored document about someone else sets `aboutOther` but not
    // `notYours`.
    cell.notYours = cell.aboutOther && row.status == zelt::IndexStatus::processed;
    if (listsStatusChip(row)) cell.statusChip = row.status;
    // Without a language both fields stay empty, which for the code means no value at all. The
    // spoken label below still passes the absent language to Fmt::language.
    if (row.language) {
        cell.languageCode = zelt::text::upper(*row.language);
        cell.languageName = Fmt::language(row.language);
    }
    std::string prefix;
    // E-mails are looked up first, so a document found in both mail maps is shown as an e-mail.
    if (const auto email = mail.emails.find(row.id); email != mail.emails.end()) {
        const zelt::MailImport::Envelope& envelope = email->second;
        cell.mark = TitleCell::Mark::email;
        cell.markTooltip = "E-mail from " + envelope.sender();
        cell.description = envelope.sender() + " \u00B7 " + envelope.subject;
        cell.descriptionTooltip = "From " + envelope.from + "\n" + "Subject: " + envelope.subject;
        const auto size = threadSizes.find(envelope.thread());
        // A conversation needs at least two messages: a size of 1, or a thread not in the map,
        // gives no badge, while 3 gives "3 in conversation".
        if (size != threadSizes.end() && size->second >= 2) cell.conversationBadge = number(size->second) + " in conversation";
        prefix = "E-mail from " + envelope.sender() + ": ";
    } else if (mail.isAttachment(row.id)) {
        cell.mark = TitleCell::Mark::attachment;
        cell.markTooltip = "Attachment of an e-mail";
        const zelt::MailImport::Envelope* envelope = mail.envelope(row.id);
        // The envelope is null when the attachment's e-mail is not in the map; the file name then
        // stands in for the subject.
        cell.description = envelope ? "attached to: " + envelope->subject : row.filename;
        prefix = "E-mail attachment: ";
    } else {
        cell.description = row.filename;
    }
    for (const std::string& tag : row.tagList()) cell.tags.push_back("#" + tag);
    // Read in this order: the mail prefix, if there is one, then title, date and language. The
    // status follows only when it is not `processed`, so ordinary rows are not made longer by it.
    cell.accessibilityLabel =
        prefix + row.title + ", " + cell.date + ", " + Fmt::language(row.language) +
        (row.status != zelt::IndexStatus::processed ? ", " + std::string(zelt::toString(row.status)) : std::string());
    return cell;
}

}  // namespace zeltara::documents

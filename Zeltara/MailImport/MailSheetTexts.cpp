/*
 * Composes each text from the values passed in and keeps no state, so the functions can be called
 * in any order. Phrases with a counted noun leave the number and the plural to `Fmt::counted`,
 * while the short review chips print bare digits. `pickerEntry` puts the text of `mailStore` in
 * parentheses, and the mailbox picker searches the entry for exactly that text and splits it at
 * the spaced middle dot to shorten it. The wording here and the search there must therefore change
 * together.
 */
#include "Zeltara/MailImport/MailSheetTexts.hpp"

#include <algorithm>

#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/HomePath.hpp"

namespace zeltara::mailimport {
namespace {

using zelt::MailImport::ExportResult;
using zelt::MailImport::Message;

std::string joinedWords(const Message& message) { return zelt::text::join(message.medicalWords, ", "); }

}  // namespace

std::string mailStore(const zelt::MailImport::Mailbox& mailbox, const std::filesystem::path& home) {
    switch (mailbox.format) {
    case zelt::MailImport::MailboxFormat::maildir: {
        // A Maildir's own messages are its folder; a subfolder (".Doctors") sits in the store's.
        const std::filesystem::path root = mailbox.name == "Inbox" ? mailbox.path : mailbox.path.parent_path();
        // Without an account, an Inbox at ~/Maildir and a subfolder at ~/Maildir/.Doctors both
        // give "Maildir · ~/Maildir", so they read as one store.
        return (mailbox.account.empty() ? std::string("Maildir") : mailbox.account) + " \u00B7 " +
               homeRelativePath(root, home);
    }
    case zelt::MailImport::MailboxFormat::mbox:
        // An mbox file elsewhere is any program's (mutt's, a downloaded archive), and its
        // folder is no account.
        if (mailbox.thunderbird) return "Thunderbird \u00B7 " + mailbox.account;
        // The folder is shown, not the file: ~/mail/Letters gives "mbox · ~/mail", as the entry
        // already names the mailbox.
        return "mbox \u00B7 " + homeRelativePath(mailbox.path.parent_path(), home);
    case zelt::MailImport::MailboxFormat::emlx:
        // The account names the store when there is one; otherwise the folder that holds the
        // mailbox does.
        return mailbox.account.empty() ? "Mail folder \u00B7 " + homeRelativePath(mailbox.path.parent_path(), home)
                                       : "Mail folder \u00B7 " + mailbox.account;
    }
    // Reached only by a format value without a case above. The picker handles an empty store by
    // cutting the end of the entry.
    return {};
}

std::string pickerEntry(const zelt::MailImport::Mailbox& mailbox, const std::filesystem::path& home) {
    // Gives for example "Inbox (Maildir · ~/Maildir)  ·  12 messages".
    return mailbox.name + " (" + mailStore(mailbox, home) + ")  \u00B7  " + Fmt::counted(mailbox.messageCount, "message");
}

std::string pickerToolTip(const zelt::MailImport::Mailbox& mailbox) {
    // The path is written in full here, not shortened to "~", under the account when there is one.
    return mailbox.account.empty() ? mailbox.path.string() : mailbox.account + "\n" + mailbox.path.string();
}

std::string scanningProgress(std::int64_t messageCount) {
    return "Reading " + Fmt::counted(messageCount, "message") + "\u2026";
}

std::string savingProgress(std::int64_t messages) { return "Saving " + Fmt::counted(messages, "message") + "\u2026"; }

std::string importButton(std::int64_t chosen) { return "Import " + Fmt::counted(chosen, "Message"); }

std::string scanButton(bool scannedBefore) { return scannedBefore ? "Scan Again" : "Look for Medical Messages"; }

std::string importLogLine(const ExportResult& result, std::string_view mailboxName) {
    return "Mail import: added " + Fmt::counted(result.messages, "message") + " and " +
           Fmt::counted(result.attachments, "attachment") + " from \u201C" + std::string(mailboxName) + "\u201D.";
}

std::string newChip(std::int64_t candidates) { return std::to_string(candidates) + " new"; }
std::string importedChip(std::int64_t imported) { return std::to_string(imported) + " already imported"; }
std::string leftOutChip(std::int64_t leftOut) { return std::to_string(leftOut) + " left out"; }

std::string addedChip(const ExportResult& result) {
    return "Added " + Fmt::counted(result.messages, "message") + " and " + Fmt::counted(result.attachments, "attachment");
}

std::string resultLine(const ExportResult& result) {
    // Tests the message count alone, as `MailJobs::finish` does before it asks for a folder scan,
    // so the text about waiting files goes with a scan.
    return result.messages > 0 ? "The new files are in Mail/ and wait in Inbox & Processing to be read (reading them "
                                 "uses the OpenAI API)."
                               : "Nothing was added.";
}

std::vector<std::string> notFetchedLines(const ExportResult& result) {
    std::vector<std::string> lines;
    // The type is spelled out because 6 is an int and `size()` is not, and `std::min` needs both
    // alike. Nine missing attachments give six lines, and none gives an empty list.
    const std::size_t shown = std::min<std::size_t>(6, result.missingAttachments.size());
    for (std::size_t i = 0; i < shown; ++i) lines.push_back("Not fetched: " + result.missingAttachments[i]);
    return lines;
}

std::string whyText(const Message& message) {
    // The prefix tells the user that a possibly medical message rests on thin evidence, as in "one
    // term: biopsy"; other kinds list their words alone.
    const std::string prefix = message.kind == zelt::MailImport::Kind::possiblyMedical ? "one term: " : "";
    return prefix + joinedWords(message);
}

std::string whyToolTip(const Message& message) { return "Medical words found: " + joinedWords(message); }

std::string filesToolTip(const Message& message) {
    std::vector<std::string> names;
    for (const auto& attachment : message.realAttachments()) names.push_back(attachment.name);
    // Puts one name on each line; a message without real attachments gives an empty text.
    return zelt::text::join(names, "\n");
}

std::string tickLabel(const Message& message) { return "Import \u201C" + message.subject + "\u201D"; }

std::string leftOutTitle(std::int64_t leftOut) {
    return "Left out \u2014 " + Fmt::counted(leftOut, "message") + " that will not be imported";
}

// The sheet shows this text through `error`; a failure that goes to the activity log gets its own
// prefix in `MailJobs`.
std::string importFailedText(std::string_view error) { return "Import failed: " + std::string(error); }

std::string rulesNotSaved(std::string_view error) { return "Your rules could not be saved: " + std::string(error); }

}  // namespace zeltara::mailimport

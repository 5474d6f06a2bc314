#pragma once

// Export of the chosen messages into the "Mail" folder of the Medical folder: one text per
// message, named by day and subject, and its real attachments beside it with the same day
// prefix. Existing files are never overwritten, replaced or deleted.

#include "ZeltCore/mail/MailImportMessage.hpp"
#include "ZeltCore/mail/MailImportState.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt::MailImport {

struct ExportResult {
    std::int64_t messages = 0;                    // text files written
    std::int64_t attachments = 0;                 // attachment files written
    std::vector<std::string> files;               // names written: each message's attachments, then its text
    std::vector<std::string> missingAttachments;  // "name (day, subject)" for each attachment left unsaved
    std::optional<std::string> note;              // a hint when attachments are missing

    bool operator==(const ExportResult&) const = default;
};

// Asks the mail program to save one attachment of a message at `destination`.
class AttachmentFetcher {
public:
    virtual ~AttachmentFetcher() = default;
    // True when the mail program reports the attachment saved; the export still checks that
    // the file exists.
    virtual bool fetch(const std::string& messageID, const std::string& mailboxName, const std::string& attachment,
                       const std::filesystem::path& destination) = 0;
};

// The mail program cannot be asked to save attachments on this platform: reports "not
// fetched" at once, without starting any process.
bool fetchWithMail(const std::string& messageID, const std::string& mailboxName, const std::string& attachment,
                   const std::filesystem::path& destination);

// The fetcher the export uses unless told otherwise; it calls `fetchWithMail`.
AttachmentFetcher& defaultAttachmentFetcher();

// The "Mail" folder of the Medical folder, where the export writes.
std::filesystem::path exportFolder(const LibraryPaths& paths);

// Removes the temporary files that cut-off exports left in the "Mail" folder, once they are old
// enough not to belong to an export under way. Never throws.
void removeStaleExportTemporaries(const LibraryPaths& paths);

// Exports the messages whose `canImport` is true and records each written text in
// `state.imported`, calling `recorded` (when given) with the message's identifier and text
// file right after each text is written whole, so the caller can keep what was exported as it
// goes; what `recorded` throws ends the export. Each text's first line names the mailbox and
// the program whose store `mailbox` (the mailbox's folder or file) is in, or "your mail
// program" for mbox files and Maildir folders that many programs write. Before each message it
// reports "Saving " and the subject, with the messages done of those to export. Throws
// zelt::FileWriteError when the folder cannot be created or a file cannot be written, and
// Cancelled at a Stop, which ends the export between two messages; either way, files and
// state entries made before stay.
ExportResult exportMessages(const std::vector<Message>& messages, const std::string& mailboxName,
                            const std::filesystem::path& mailbox, const std::filesystem::path& to, State& state,
                            bool useMail, const Progress& progress = {}, std::stop_token stop = {},
                            AttachmentFetcher& fetcher = defaultAttachmentFetcher(),
                            const std::function<void(const std::string& id, const std::string& textFile)>& recorded = {});

// A text that can stand in a file name: runs of \ / : * ? " < > | line breaks, tabs and NUL
// become one space, blanks are trimmed, at most `limit` characters (and 200 bytes, so a
// name with its day prefix and copy number fits the file system's 255) are kept;
// "message" when nothing is left.
std::string fileSafe(std::string_view text, std::size_t limit);

// The mail program's stored copy of an attachment of a message file, or nothing.
std::optional<std::filesystem::path> attachmentOnDisk(const std::filesystem::path& messageFile,
                                                      std::string_view name);

}  // namespace zelt::MailImport

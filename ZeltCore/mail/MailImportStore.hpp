#pragma once

// The local mail store on disk, read-only: version folders ("V…") under the mail root, account
// folders, mailbox folders ("*.mbox", nested up to six deep) and message files ("*.emlx": a
// first line with the message length, the message, then the mail program's own data).
// Nothing here fails: what cannot be read counts as absent or empty.

#include "ZeltCore/mail/MIMEPart.hpp"
#include "ZeltCore/mail/MailImportMailbox.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::MailImport {

// "Zelt_MAIL_ROOT" when set and not empty, otherwise "~/Library/Mail".
std::filesystem::path mailRoot();

// True when the mail folder can be listed.
bool canReadMail();

// Every non-empty mailbox of every account of every version folder, sorted by name
// (case-insensitively, stable).
std::vector<Mailbox> mailboxes();

// The message files of one mailbox folder, sorted by path in code-point order.
std::vector<std::filesystem::path> messageFiles(const std::filesystem::path& mailbox);

// The message of a message file, or nothing when the file or its length line is unusable.
std::optional<MIMEPart> read(const std::filesystem::path& file);

// The address of a From or To text, lower-cased: the last bracketed address, else the
// trimmed text.
std::string address(std::string_view text);

// The day of a Date header as "yyyy-MM-dd", or "0000-00-00".
std::string day(std::string_view dateHeader);

struct BodyText {
    std::string text;                    // the readable body
    std::vector<std::string> calendars;  // the calendar parts' texts, in order

    bool operator==(const BodyText&) const = default;
};

BodyText bodyText(const MIMEPart& message);

}  // namespace zelt::MailImport

#pragma once

// The local mail stores on disk, read-only: the ".emlx" layout of a mail folder copied from
// another computer (message files: a first line with the message length, the message, then
// the mail program's own data), Thunderbird profiles (mbox files) and Maildir folders.
// Nothing here fails: what cannot be read counts as absent or empty.

#include "ZeltCore/mail/MIMEPart.hpp"
#include "ZeltCore/mail/MailImportMailbox.hpp"
#include "ZeltCore/mail/MailPlaces.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::MailImport {

// True when one of the places' folders can be listed.
bool canReadMail(const MailPlaces& places = MailPlaces::fromEnvironment());

// Every non-empty mailbox of every store found in the places, sorted by name
// (case-insensitively, stable: equal names keep the order of the places and of each store).
// Under a root that "Zelt_MAIL_ROOT" names, each folder (up to six deep) is taken for what it
// holds: a Thunderbird folder with "profiles.ini", a Thunderbird profile, a mail folder with
// version folders, a Maildir store (a Maildir, or a folder of Maildirs), or else a folder
// whose mbox files are mailboxes of their own (named without ".mbox").
std::vector<Mailbox> mailboxes(const MailPlaces& places = MailPlaces::fromEnvironment());

// The message files of one ".emlx" mailbox folder, sorted by path in code-point order.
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

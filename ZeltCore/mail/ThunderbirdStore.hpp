#pragma once

// Thunderbird profiles, read-only. A profile keeps local accounts in "Mail" and the offline
// copies of IMAP accounts in "ImapMail", one folder per account; each mail folder there is an
// mbox file (its ".msf" index beside it is not read) and its subfolders lie in "<name>.sbd".
// An account kept as Maildir has a Maildir folder per mail folder instead.

#include "ZeltCore/mail/MailImportMailbox.hpp"

#include <filesystem>
#include <vector>

namespace zelt::MailImport::thunderbird {

// The profiles of a Thunderbird folder ("~/.thunderbird"): those its "profiles.ini" names and
// that exist, in the file's order; without such a file (or when it names none that exist),
// the folders in it that hold "Mail" or "ImapMail", sorted by name.
std::vector<std::filesystem::path> profiles(const std::filesystem::path& folder);

// A folder that is surely a profile, found among other folders: it holds "ImapMail", or holds
// "Mail" with "Local Folders" in it or "prefs.js" beside it.
bool isProfile(const std::filesystem::path& folder);

// Whether a mailbox (a file or folder) lies below a profile's "Mail" or "ImapMail" folder, so
// that Thunderbird keeps it.
bool keeps(const std::filesystem::path& mailbox);

// Adds the non-empty mailboxes of a profile's accounts ("Mail" first, then "ImapMail"), each
// account by its folder's name, folders nested at most six deep.
void find(const std::filesystem::path& profile, std::vector<Mailbox>& found);

// Adds the mailboxes among the entries of `folder`: mbox files named `prefix` + their name,
// Maildir folders likewise, and the mailboxes of "<name>.sbd" folders with the prefix
// `prefix` + name + "/".
void findIn(const std::filesystem::path& folder, const std::string& prefix, const std::string& account,
            std::vector<Mailbox>& found, int depth = 0);

}  // namespace zelt::MailImport::thunderbird

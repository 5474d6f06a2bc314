#pragma once

// Maildir folders, read-only: a mailbox is a folder holding "cur" or "new", one file per
// message in either ("tmp" holds deliveries not yet complete). Mail programs rename a message
// file when its flags change (":2,S" for seen) and move it from "new" to "cur"; the part of
// the name before the ":" stays.

#include "ZeltCore/mail/MailImportMailbox.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelt::MailImport::maildir {

// The folder holds "cur" or "new".
bool isMaildir(const std::filesystem::path& folder);

// The message files of a Maildir in "cur" and "new", sorted by path: not hidden ones, and not
// those flagged as trashed ("T"), which the mail program shows as deleted.
std::vector<std::filesystem::path> messageFiles(const std::filesystem::path& folder);

// Adds the non-empty Maildirs of the store rooted at `root` with `account`, nested at most six
// deep. Names: the root's own messages "Inbox"; a folder ".A.B" (Maildir++) "A/B"; a folder
// "B" inside KMail's ".A.directory" "A/B"; any other folder by its name, nested as "A/B".
void find(const std::filesystem::path& root, const std::string& account, std::vector<Mailbox>& found);

// A message file's name up to its flags: the same before and after the mail program renames it.
std::string uniqueName(const std::filesystem::path& file);

// The message file now: `file` when it is still there, else the file of the same Maildir with
// the same unique name (renamed or moved since it was listed); nothing when it is gone.
std::optional<std::filesystem::path> locate(const std::filesystem::path& file);

}  // namespace zelt::MailImport::maildir

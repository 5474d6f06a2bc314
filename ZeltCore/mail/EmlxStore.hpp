#pragma once

// The ".emlx" layout of a mail folder copied from another computer: version folders ("V…")
// under the mail folder, account folders, mailbox folders ("*.mbox", nested up to six deep)
// and message files ("*.emlx").

#include "ZeltCore/mail/MailImportMailbox.hpp"

#include <filesystem>
#include <vector>

namespace zelt::MailImport::emlx {

// The folder holds a version folder ("V" and a digit), so it is such a mail folder.
bool isMailFolder(const std::filesystem::path& folder);

// Adds every non-empty mailbox of every account of every version folder of `mailFolder`, in
// listing order: version folders, account folders, each mailbox before those nested in it.
void find(const std::filesystem::path& mailFolder, std::vector<Mailbox>& found);

}  // namespace zelt::MailImport::emlx

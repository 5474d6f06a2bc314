#include "ZeltCore/mail/EmlxStore.hpp"

#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::MailImport {
namespace fs = std::filesystem;

namespace {

// Mailbox nesting and the folder walk below a mailbox are bounded (folders may also loop
// through symbolic links).
constexpr int kMaxMailboxDepth = 5;
constexpr int kMaxWalkDepth = 11;

void walkMailboxes(const fs::path& folder, int depth, std::vector<fs::path>& found) {
    if (depth > kMaxWalkDepth) return;
    for (const fs::path& entry : mail::listFolder(folder).value_or(std::vector<fs::path>{})) {
        const std::string extension = mail::extensionOf(entry);
        if (extension == "emlx") {
            found.push_back(entry);
        } else if (extension == "mbox" || entry.filename() == "Attachments") {
            continue;
        } else if (mail::isFolder(entry)) {
            walkMailboxes(entry, depth + 1, found);
        }
    }
}

void findMailboxes(const fs::path& folder, const std::string& prefix, int depth, const std::string& account,
                   std::vector<Mailbox>& found) {
    if (depth > kMaxMailboxDepth) return;
    for (const fs::path& entry : mail::listFolder(folder).value_or(std::vector<fs::path>{})) {
        if (mail::extensionOf(entry) != "mbox") continue;
        const std::string name = prefix + entry.stem().string();
        const std::vector<fs::path> files = messageFiles(entry);
        if (!files.empty()) {
            found.push_back(Mailbox{entry, name, account, static_cast<std::int64_t>(files.size()), MailboxFormat::emlx});
        }
        findMailboxes(entry, name + "/", depth + 1, account, found);
    }
}

}  // namespace

std::vector<fs::path> messageFiles(const fs::path& mailbox) {
    std::vector<fs::path> found;
    walkMailboxes(mailbox, 0, found);
    mail::sortByPath(found);
    return found;
}

namespace emlx {

bool isMailFolder(const fs::path& folder) {
    for (const fs::path& child : mail::subfolders(folder)) {
        const std::string name = child.filename().string();
        if (name.size() >= 2 && name[0] == 'V' && name[1] >= '0' && name[1] <= '9') return true;
    }
    return false;
}

void find(const fs::path& mailFolder, std::vector<Mailbox>& found) {
    for (const fs::path& version : mail::listFolder(mailFolder).value_or(std::vector<fs::path>{})) {
        if (!version.filename().string().starts_with("V")) continue;
        for (const fs::path& account : mail::listFolder(version).value_or(std::vector<fs::path>{})) {
            if (account.filename() == "MailData") continue;
            findMailboxes(account, "", 0, text::graphemePrefix(account.filename().string(), 8), found);
        }
    }
}

}  // namespace emlx
}  // namespace zelt::MailImport

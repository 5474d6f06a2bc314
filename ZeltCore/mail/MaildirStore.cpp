/*
 * Finds the Maildirs below a root, lists their message files and follows a file through renames.
 * `find` starts a recursive walk that derives each mailbox name from the folder names on the way
 * down. Listing and locating share `messageFiles`, so both leave out the same hidden and trashed
 * entries.
 */
#include "ZeltCore/mail/MaildirStore.hpp"

#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt::MailImport::maildir {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxDepth = 6;

// Only letters after ":2," are flags: "12:2,ST" is trashed, while a "T" earlier in the name means
// nothing.
bool trashed(const std::string& name) {
    const std::size_t info = name.find(":2,");
    return info != std::string::npos && name.find('T', info + 3) != std::string::npos;
}

// The name a folder gives to the mailbox path.
std::string component(const std::string& folderName) {
    // ".A.B" becomes "A/B". For ".Work.directory" the leading dot and the 10 characters of
    // ".directory" are cut, leaving "Work".
    if (!folderName.starts_with(".")) return folderName;
    if (folderName.ends_with(".directory")) return folderName.substr(1, folderName.size() - 1 - 10);
    return text::replaceAll(folderName.substr(1), ".", "/");
}

void walk(const fs::path& folder, const std::string& name, int depth, const std::string& account,
          std::vector<Mailbox>& found) {
    // The root is depth 0, so folders down to depth 6 are still examined.
    if (depth > kMaxDepth) return;
    if (isMaildir(folder)) {
        const auto count = static_cast<std::int64_t>(messageFiles(folder).size());
        if (count > 0) found.push_back(Mailbox{folder, name.empty() ? "Inbox" : name, account, count, MailboxFormat::maildir});
    }
    // Subfolders are walked even when this folder is empty or no Maildir, since mailboxes may lie
    // below it.
    for (const fs::path& child : mail::subfolders(folder)) {
        const std::string childName = child.filename().string();
        if (childName == "cur" || childName == "new" || childName == "tmp") continue;
        const std::string part = component(childName);
        if (part.empty()) continue;
        walk(child, name.empty() ? part : name + "/" + part, depth + 1, account, found);
    }
}

}  // namespace

bool isMaildir(const fs::path& folder) { return mail::isFolder(folder / "cur") || mail::isFolder(folder / "new"); }

std::vector<fs::path> messageFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const char* part : {"cur", "new"}) {
        // A missing "cur" or "new" counts as empty, as one of them is enough for a Maildir.
        for (fs::path& entry : mail::listFolder(folder / part).value_or(std::vector<fs::path>{})) {
            const std::string name = entry.filename().string();
            if (name.starts_with(".") || trashed(name) || !mail::isFile(entry)) continue;
            found.push_back(std::move(entry));
        }
    }
    mail::sortByPath(found);
    return found;
}

void find(const fs::path& root, const std::string& account, std::vector<Mailbox>& found) {
    walk(root, "", 0, account, found);
}

std::string uniqueName(const fs::path& file) {
    const std::string name = file.filename().string();
    // Without a ":" the search gives `npos` and the whole name is kept.
    return name.substr(0, name.find(':'));
}

std::optional<fs::path> locate(const fs::path& file) {
    if (mail::isFile(file)) return file;
    const std::string unique = uniqueName(file);
    // A message renamed with the trashed flag is not in this list and so counts as gone.
    for (const fs::path& candidate : messageFiles(file.parent_path().parent_path())) {
        if (uniqueName(candidate) == unique) return candidate;
    }
    return std::nullopt;
}

}  // namespace zelt::MailImport::maildir

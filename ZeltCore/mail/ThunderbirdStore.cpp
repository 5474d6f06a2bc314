/*
 * Finds mail on disk in two stages: first the profiles of a Thunderbird folder, then the mailboxes
 * within one profile. Profiles come from the ini file or, failing that, from a look at the direct
 * subfolders. For a given profile, find hands each account folder to findIn, which recurses
 * through nested folders and appends to the caller's vector. No state is kept between calls.
 */
#include "ZeltCore/mail/ThunderbirdStore.hpp"

#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/mail/MaildirStore.hpp"
#include "ZeltCore/mail/MboxReader.hpp"
#include "ZeltCore/util/Strings.hpp"

#include <algorithm>
#include <system_error>

namespace zelt::MailImport::thunderbird {
namespace fs = std::filesystem;

namespace {

// Depth is 0 for the account folder itself, so 5 still lets findIn read five levels of ".sbd"
// folders below it.
constexpr int kMaxFolderDepth = 5;
constexpr std::size_t kMaxProfilesIniBytes = std::size_t{1} << 20;

// This overload returns false when the comparison fails, so paths that cannot be examined count as
// different folders.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Compares by file identity, not spelling, so a profile listed twice or reached through a symbolic
// link is added once, at its first place.
void addProfile(std::vector<fs::path>& found, const fs::path& profile) {
    std::error_code error;
    if (!fs::is_directory(profile, error)) return;
    for (const fs::path& known : found) {
        if (sameFolder(known, profile)) return;
    }
    found.push_back(profile);
}

// The "Path=" of every "[Profile…]" section, resolved against the folder of the file.
std::vector<fs::path> listedProfiles(const fs::path& folder) {
    std::vector<fs::path> found;
    const std::optional<std::string> content = mail::readBounded(folder / "profiles.ini", kMaxProfilesIniBytes);
    if (!content) return found;
    bool inProfile = false;
    std::string path;
    bool relative = true;
    // A section is judged only when it ends, because "IsRelative" may stand after "Path"; so this
    // runs at each new header and once more after the last line.
    const auto flush = [&] {
        if (inProfile && !path.empty()) {
            const fs::path given(path);
            addProfile(found, relative && given.is_relative() ? folder / given : given);
        }
        path.clear();
        relative = true;
    };
    for (std::string_view line : mail::split(*content, "\n")) {
        // The trimming below strips only spaces and tabs, so a CR left here would end up in the
        // path.
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string trimmed = text::trimCharacters(line, " \t");
        if (trimmed.starts_with("[")) {
            flush();
            inProfile = trimmed.starts_with("[Profile");
            continue;
        }
        const std::size_t equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = text::trimCharacters(trimmed.substr(0, equals), " \t");
        const std::string value = text::trimCharacters(trimmed.substr(equals + 1), " \t");
        if (key == "Path") path = value;
        if (key == "IsRelative") relative = value != "0";
    }
    flush();
    return found;
}

}  // namespace

std::vector<fs::path> profiles(const fs::path& folder) {
    std::vector<fs::path> found = listedProfiles(folder);
    if (!found.empty()) return found;
    for (const fs::path& child : mail::subfolders(folder)) {
        if (mail::isFolder(child / "Mail") || mail::isFolder(child / "ImapMail")) found.push_back(child);
    }
    return found;
}

bool isProfile(const fs::path& folder) {
    if (mail::isFolder(folder / "ImapMail")) return true;
    return mail::isFolder(folder / "Mail") &&
           (mail::isFolder(folder / "Mail" / "Local Folders") || mail::isFile(folder / "prefs.js"));
}

bool keeps(const fs::path& mailbox) {
    // Climbs towards the root: /p/Mail/acc/Inbox passes Inbox and acc, then tests /p at "Mail". A
    // "Mail" folder outside a profile does not stop the climb. has_relative_path is false for "/"
    // and for an empty path, which ends the loop for absolute and relative input.
    for (fs::path folder = mailbox; folder.has_relative_path(); folder = folder.parent_path()) {
        const std::string name = folder.filename().string();
        if ((name == "Mail" || name == "ImapMail") && isProfile(folder.parent_path())) return true;
    }
    return false;
}

void find(const fs::path& profile, std::vector<Mailbox>& found) {
    for (const char* kind : {"Mail", "ImapMail"}) {
        for (const fs::path& account : mail::subfolders(profile / kind)) {
            findIn(account, "", account.filename().string(), found);
        }
    }
}

void findIn(const fs::path& folder, const std::string& prefix, const std::string& account, std::vector<Mailbox>& found,
            int depth) {
    if (depth > kMaxFolderDepth) return;
    std::vector<fs::path> entries = mail::listFolder(folder).value_or(std::vector<fs::path>{});
    mail::sortByPath(entries);
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (mail::extensionOf(entry) == "msf" || name.starts_with(".")) continue;
        if (mail::isFile(entry)) {
            // Tested first because count reads on through the whole file.
            if (!MboxReader::looksLikeMbox(entry)) continue;
            const std::int64_t count = MboxReader::count(entry, mail::kMaxMessageFileBytes);
            if (count > 0) found.push_back(Mailbox{entry, prefix + name, account, count, MailboxFormat::mbox, true});
        } else if (mail::isFolder(entry) && mail::extensionOf(entry) == "sbd") {
            // stem drops only the last extension: with an empty prefix, a mailbox "2023" in
            // "Archive.sbd" is named "Archive/2023".
            findIn(entry, prefix + entry.stem().string() + "/", account, found, depth + 1);
        } else if (mail::isFolder(entry) && maildir::isMaildir(entry)) {
            const auto count = static_cast<std::int64_t>(maildir::messageFiles(entry).size());
            if (count > 0) found.push_back(Mailbox{entry, prefix + name, account, count, MailboxFormat::maildir, true});
        }
    }
}

}  // namespace zelt::MailImport::thunderbird

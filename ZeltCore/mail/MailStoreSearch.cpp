// Finding the mailboxes of every store in the mail places (declared in MailImportStore.hpp).

#include "ZeltCore/mail/EmlxStore.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/mail/MaildirStore.hpp"
#include "ZeltCore/mail/MboxReader.hpp"
#include "ZeltCore/mail/ThunderbirdStore.hpp"

#include <unicode/coll.h>

#include <algorithm>
#include <memory>

namespace zelt::MailImport {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxSearchDepth = 6;

// Every subfolder is a Maildir or KMail's folder of nested ones: the folder is one store (the
// local mail of KMail, an account synchronised by a mail fetcher). A folder with only one
// Maildir is no such store: that Maildir is (Evolution's "mail/local").
bool isFolderOfMaildirs(const fs::path& folder) {
    const std::vector<fs::path> children = mail::subfolders(folder);
    if (children.size() < 2) return false;
    return std::all_of(children.begin(), children.end(), [](const fs::path& child) {
        const std::string name = child.filename().string();
        return maildir::isMaildir(child) || (name.starts_with(".") && name.ends_with(".directory"));
    });
}

void search(const fs::path& folder, int depth, std::vector<Mailbox>& found) {
    if (depth > kMaxSearchDepth) return;
    if (mail::isFile(folder / "profiles.ini")) {
        for (const fs::path& profile : thunderbird::profiles(folder)) thunderbird::find(profile, found);
        return;
    }
    if (thunderbird::isProfile(folder)) {
        thunderbird::find(folder, found);
        return;
    }
    if (emlx::isMailFolder(folder)) {
        emlx::find(folder, found);
        return;
    }
    if (maildir::isMaildir(folder) || isFolderOfMaildirs(folder)) {
        maildir::find(folder, folder.filename().string(), found);
        return;
    }
    std::vector<fs::path> entries = mail::listFolder(folder).value_or(std::vector<fs::path>{});
    mail::sortByPath(entries);
    for (const fs::path& entry : entries) {
        if (!mail::isFile(entry) || !MboxReader::looksLikeMbox(entry)) continue;
        const std::int64_t count = MboxReader::count(entry, mail::kMaxMessageFileBytes);
        const std::string name = mail::extensionOf(entry) == "mbox" ? entry.stem().string() : entry.filename().string();
        if (count > 0) {
            // A root may name a folder inside a profile: its files are Thunderbird's all the same.
            found.push_back(Mailbox{entry, name, folder.filename().string(), count, MailboxFormat::mbox,
                                    thunderbird::keeps(entry)});
        }
    }
    for (const fs::path& child : mail::subfolders(folder)) search(child, depth + 1, found);
}

void sortByName(std::vector<Mailbox>& found) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !collator) return;
    collator->setStrength(icu::Collator::SECONDARY);  // case-insensitive
    std::stable_sort(found.begin(), found.end(), [&](const Mailbox& a, const Mailbox& b) {
        UErrorCode compareStatus = U_ZERO_ERROR;
        return collator->compareUTF8(a.name, b.name, compareStatus) == UCOL_LESS;
    });
}

}  // namespace

bool canReadMail(const MailPlaces& places) {
    const std::vector<MailPlace> folders = places.folders();
    return std::any_of(folders.begin(), folders.end(), [](const MailPlace& place) {
        return mail::listFolder(place.folder).has_value();
    });
}

std::vector<Mailbox> mailboxes(const MailPlaces& places) {
    std::vector<Mailbox> found;
    for (const MailPlace& place : places.folders()) {
        switch (place.layout) {
        case MailPlace::Layout::any:
            search(place.folder, 0, found);
            break;
        case MailPlace::Layout::emlx:
            emlx::find(place.folder, found);
            break;
        case MailPlace::Layout::thunderbird:
            for (const fs::path& profile : thunderbird::profiles(place.folder)) thunderbird::find(profile, found);
            break;
        case MailPlace::Layout::maildir:
            maildir::find(place.folder, place.account, found);
            break;
        }
    }
    sortByName(found);
    return found;
}

}  // namespace zelt::MailImport

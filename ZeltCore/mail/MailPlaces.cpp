/*
 * Works out where mail is looked for from the environment, touching no mail itself. The home
 * folder and the optional root are settled first, and the list of places is then built from those
 * two values alone.
 */
#include "ZeltCore/mail/MailPlaces.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace zelt::MailImport {
namespace fs = std::filesystem;

namespace {

// A path that cannot be made absolute is kept as given rather than throwing.
fs::path madeAbsolute(const fs::path& path) {
    std::error_code error;
    fs::path made = fs::absolute(path, error);
    return error ? path : made;
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // A user without an entry gives 0 with `found` still null, so both are checked. The entry's
    // strings lie in `buffer`, and the returned path copies the folder name before that goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr && found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace

MailPlaces MailPlaces::fromEnvironment() {
    MailPlaces places;
    places.home = madeAbsolute(homeFolder());
    // Message identities without a Message-ID are paths, so they must not depend on the
    // folder the program was started in.
    if (const char* root = std::getenv("Zelt_MAIL_ROOT"); root != nullptr && *root != '\0') places.root = madeAbsolute(root);
    return places;
}

std::vector<MailPlace> MailPlaces::folders() const {
    using Layout = MailPlace::Layout;
    // A root replaces the home places entirely; its account stays empty.
    if (root) return {{*root, Layout::any, {}}};
    return {
        {home / "Library" / "Mail", Layout::emlx, {}},
        {home / ".thunderbird", Layout::thunderbird, {}},
        {home / ".var" / "app" / "org.mozilla.Thunderbird" / ".thunderbird", Layout::thunderbird, {}},
        {home / "snap" / "thunderbird" / "common" / ".thunderbird", Layout::thunderbird, {}},
        {home / ".local" / "share" / "evolution" / "mail" / "local", Layout::maildir, "Evolution"},
        {home / "Maildir", Layout::maildir, "Maildir"},
        {home / ".local" / "share" / "local-mail", Layout::maildir, "KMail"},
    };
}

}  // namespace zelt::MailImport

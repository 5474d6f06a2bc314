#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelt::MailImport {

// One folder where mail is looked for, and what it holds.
struct MailPlace {
    enum class Layout {
        any,          // every layout, in the folder or below it
        emlx,         // a mail folder with version folders
        thunderbird,  // a Thunderbird folder of profiles
        maildir,      // a Maildir store
    };
    std::filesystem::path folder;
    Layout layout = Layout::any;
    std::string account;  // for a Maildir store: the account of its mailboxes

    bool operator==(const MailPlace&) const = default;
};

// Where the mail stores are looked for: the usual places of the mail programs in the home
// folder, or the one folder "Zelt_MAIL_ROOT" names instead.
struct MailPlaces {
    std::filesystem::path home;
    // When set, only this folder is read, and every layout is looked for in it.
    std::optional<std::filesystem::path> root;

    // HOME (else the user's entry in the password database) and "Zelt_MAIL_ROOT" when it is
    // set and not empty; both made absolute.
    static MailPlaces fromEnvironment();

    // The folders read: the root, or the usual places of each program in the home folder
    // ("Library/Mail", ".thunderbird" and its Flatpak and Snap places, Evolution's
    // ".local/share/evolution/mail/local", "Maildir", KMail's ".local/share/local-mail").
    std::vector<MailPlace> folders() const;

    bool operator==(const MailPlaces&) const = default;
};

}  // namespace zelt::MailImport

#pragma once

#include "ZeltCore/mail/MailboxFormat.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zelt::MailImport {

// One local mailbox of a mail store.
struct Mailbox {
    // The folder with the "mbox" extension (emlx), the mbox file, or the Maildir folder.
    std::filesystem::path path;
    // Nested mailboxes as "A/B": emlx and Thunderbird folders without their extension, Maildir
    // folders without their dots ("Inbox" for a Maildir's own messages).
    std::string name;
    // emlx: the first 8 characters of the account folder's name; Thunderbird: the account
    // folder ("Local Folders", the server's name); Maildir: the program or the store's folder.
    std::string account;
    std::int64_t messageCount = 0;
    MailboxFormat format = MailboxFormat::emlx;
    // Kept by Thunderbird: below a profile's "Mail" or "ImapMail" folder.
    bool thunderbird = false;

    // The identity used by lists and pickers.
    std::string id() const { return path.string(); }

    bool operator==(const Mailbox&) const = default;
};

}  // namespace zelt::MailImport

template <>
struct std::hash<zelt::MailImport::Mailbox> {
    std::size_t operator()(const zelt::MailImport::Mailbox& mailbox) const noexcept {
        std::size_t seed = std::filesystem::hash_value(mailbox.path);
        auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        mix(std::hash<std::string>{}(mailbox.name));
        mix(std::hash<std::string>{}(mailbox.account));
        mix(std::hash<std::int64_t>{}(mailbox.messageCount));
        mix(static_cast<std::size_t>(mailbox.format));
        mix(static_cast<std::size_t>(mailbox.thunderbird));
        return seed;
    }
};

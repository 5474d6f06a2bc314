#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zelt::MailImport {

// One local mailbox of the mail store.
struct Mailbox {
    std::filesystem::path path;  // the folder with the "mbox" extension
    std::string name;            // without the extension; nested mailboxes as "A/B"
    std::string account;         // the first 8 characters of the account folder's name
    std::int64_t messageCount = 0;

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
        return seed;
    }
};

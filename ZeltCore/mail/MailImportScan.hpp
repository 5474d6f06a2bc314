#pragma once

// Classification of one mailbox: every message summarised, sorted into kinds by the fixed
// keyword lists and given a status (saved before, left out for a reason, or new).

#include "ZeltCore/mail/MailImportMessage.hpp"
#include "ZeltCore/mail/MailImportState.hpp"

#include <filesystem>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/util/Progress.hpp"

namespace zelt::MailImport {

// The exported message texts of a folder: Message-ID → text file name, and header key →
// text file names in listing order.
struct Existing {
    std::map<std::string, std::string> byID;
    std::map<std::string, std::vector<std::string>> byHeader;

    bool operator==(const Existing&) const = default;
};

Existing existing(const std::filesystem::path& folder);

// Reads every message file of the mailbox folder; `destination` is the folder exported texts
// are written to. Later day first, then subject descending. Unreadable files are skipped.
// Reports (done, total) messages, without text, every 20 messages and once at the end, on the
// scanning thread. Reads only: a Stop (Cancelled) between two messages leaves nothing behind.
std::vector<Message> scan(const std::filesystem::path& mailbox, const std::filesystem::path& destination,
                          const State& state, const Progress& progress = {}, std::stop_token stop = {});

}  // namespace zelt::MailImport

#pragma once

// Classification of one mailbox: every message summarised, sorted into kinds by the fixed
// keyword lists and given a status (saved before, left out for a reason, or new).

#include "ZeltCore/mail/MailImportMessage.hpp"
#include "ZeltCore/mail/MailImportState.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelt::MailImport {

// The exported message texts of a folder: Message-ID → text file name, and header key →
// text file names in listing order.
struct Existing {
    std::map<std::string, std::string> byID;
    std::map<std::string, std::vector<std::string>> byHeader;

    bool operator==(const Existing&) const = default;
};

Existing existing(const std::filesystem::path& folder);

// Called with (done, total) every 20 messages and once at the end; may run on the scanning thread.
using ScanProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Reads every message file of the mailbox folder; `destination` is the folder exported texts
// are written to. Later day first, then subject descending. Unreadable files are skipped.
std::vector<Message> scan(const std::filesystem::path& mailbox, const std::filesystem::path& destination,
                          const State& state, const ScanProgress& progress = {});

}  // namespace zelt::MailImport

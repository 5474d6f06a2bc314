#pragma once

// Classification of one mailbox: every message summarised, sorted into kinds by the fixed
// keyword lists and given a status (saved before, left out for a reason, or new).

#include "ZeltCore/mail/MailImportMailbox.hpp"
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

struct ScanResult {
    std::vector<Message> messages;         // later day first, then subject descending
    std::vector<std::string> passedOver;   // one line per message too large to be read
    // Identifier → text file, for each message the state does not record whose text the
    // folder holds, found by its Message-ID or else by its day and subject (an import cut off
    // between writing the text and recording it) where that is unambiguous: the only message
    // left and the only text left of that day and subject, neither with a Message-ID. To be
    // recorded by `recordRecognised`; other guesses are shown as imported but not kept.
    std::map<std::string, std::string> recognised;

    bool operator==(const ScanResult&) const = default;
};

// Reads every message of the mailbox, one at a time; `destination` is the folder exported
// texts are written to. Unreadable messages are skipped; a message larger than the limit of
// what is read is passed over with a line in `passedOver` (also written to the log).
// Reports (done, total) messages, without text, every 20 messages and once at the end with
// the number read, on the scanning thread; the total of an mbox file is the count its
// mailbox was listed with. Reads only (the caller records `recognised`): a Stop (Cancelled)
// between two messages leaves nothing behind.
ScanResult scan(const Mailbox& mailbox, const std::filesystem::path& destination, const State& state,
                const Progress& progress = {}, std::stop_token stop = {});

}  // namespace zelt::MailImport

#pragma once

#include "ZeltCore/mail/MailImportAttachment.hpp"
#include "ZeltCore/mail/MailImportKind.hpp"
#include "ZeltCore/mail/MailImportStatus.hpp"
#include "ZeltCore/mail/MailboxFormat.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelt::MailImport {

// One scanned message of a mailbox.
struct Message {
    std::string id;                 // Message-ID without "<", ">", blanks; else see `identity`
    std::filesystem::path file;     // the ".emlx" or Maildir file, or the mbox file
    MailboxFormat format = MailboxFormat::emlx;
    std::uint64_t offset = 0;       // mbox: where the message's bytes begin in the file
    std::uint64_t length = 0;       // mbox: how many bytes it takes there
    bool partial = false;           // the file name ends in ".partial.emlx"
    std::string day;                // "yyyy-MM-dd" or "0000-00-00"
    std::string dateHeader;         // the Date header as written
    std::string from;               // encoded words decoded
    std::string fromAddress;        // lower-cased address of `from`
    std::string to;                 // encoded words decoded
    std::string subject;            // decoded, line feeds as spaces; "(no subject)" when empty
    Kind kind = Kind::other;
    std::vector<std::string> medicalWords;  // the first five distinct medical matches
    Status status;
    std::vector<Attachment> attachments;    // every named leaf, in leaf order
    std::int64_t bodyCharacters = 0;

    // The thread key of the subject.
    std::string thread() const;
    // The attachments that are neither decorative nor calendar parts.
    std::vector<Attachment> realAttachments() const;
    // New, and medical or possibly medical.
    bool canImport() const;
    // `id` is the message's own Message-ID, not a stand-in made from its place (which is a path).
    bool hasMessageID() const { return !id.starts_with("/"); }

    bool operator==(const Message&) const = default;
};

}  // namespace zelt::MailImport

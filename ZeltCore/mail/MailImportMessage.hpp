#pragma once

#include "ZeltCore/mail/MailImportAttachment.hpp"
#include "ZeltCore/mail/MailImportKind.hpp"
#include "ZeltCore/mail/MailImportStatus.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelt::MailImport {

// One scanned message of a mailbox.
struct Message {
    std::string id;                 // Message-ID without "<", ">", blanks; else the file's path
    std::filesystem::path file;     // the ".emlx" file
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

    bool operator==(const Message&) const = default;
};

}  // namespace zelt::MailImport

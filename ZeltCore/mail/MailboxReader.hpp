#pragma once

// The messages of one mailbox, whatever its store keeps them in, read one at a time; and the
// identity by which the import state remembers a message.

#include "ZeltCore/mail/MIMEPart.hpp"
#include "ZeltCore/mail/MailImportMailbox.hpp"
#include "ZeltCore/mail/MailImportMessage.hpp"
#include "ZeltCore/mail/MailText.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelt::MailImport {

class MboxReader;

// One message as its mailbox holds it.
struct StoredMessage {
    std::filesystem::path file;        // the ".emlx" or Maildir file, or the mbox file
    std::uint64_t offset = 0;          // mbox: where the message's bytes begin in the file
    std::uint64_t length = 0;          // mbox: how many bytes it takes there
    std::int64_t number = 0;           // its place in the mailbox, from 1
    std::uint64_t size = 0;            // its size in bytes
    bool tooLarge = false;             // larger than the limit, so not read
    std::optional<MIMEPart> message;   // nothing when it cannot be read
};

// Reads the messages of one mailbox in its order: ".emlx" and Maildir files by path, mbox
// messages as they follow each other in the file. Memory holds one message at a time, at
// most `limit` bytes of it. Not shared: one reader belongs to one thread.
class MailboxReader final {
public:
    explicit MailboxReader(const Mailbox& mailbox, std::uint64_t limit = mail::kMaxMessageFileBytes);
    ~MailboxReader();
    MailboxReader(const MailboxReader&) = delete;
    MailboxReader& operator=(const MailboxReader&) = delete;

    // How many messages there are to read: the files listed, or for an mbox file the count
    // the mailbox was listed with (never fewer than those read so far).
    std::int64_t expected() const;

    // The next message, or nothing after the last one.
    std::optional<StoredMessage> next();

private:
    Mailbox mailbox_;
    std::uint64_t limit_;
    std::vector<std::filesystem::path> files_;
    std::unique_ptr<MboxReader> mbox_;
    std::int64_t read_ = 0;
};

// The identity a message keeps across scans, the key of the import state: its Message-ID
// without "<", ">" and blanks. Without one, for ".emlx" the file's path; for Maildir the
// Maildir's path and the file's name up to its flags (which change when the message is read
// or moved from "new" to "cur"); for mbox the file's path, "#" and the first 16 hexadecimal
// digits of SHA-256 over the Date, From, To and Subject fields and the body, so that the
// status fields Thunderbird rewrites in place and messages before it in the file do not
// change it. Each fallback begins with "/" (the paths are absolute).
std::string identity(const MIMEPart& message, MailboxFormat format, const std::filesystem::path& file);

// The message a scan found, read again from its mailbox: the same file (for Maildir, the
// file of the same name up to its flags), or for mbox the same place of the file when the
// message there has the same identity, else the message of that identity elsewhere in the
// file. Nothing when it is gone or cannot be read.
std::optional<MIMEPart> reread(const Message& message, std::uint64_t limit = mail::kMaxMessageFileBytes);

}  // namespace zelt::MailImport

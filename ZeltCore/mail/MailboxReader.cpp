/*
 * Reads the messages of one mailbox in a uniform way and finds a single message again later. The
 * constructor either lists the message files or opens an mbox reader, and `next` then draws from
 * whichever was set up, with `read_` serving as file index and message number. A later `reread`
 * goes back by path or offset; for mbox it accepts only a message whose recomputed identity equals
 * the remembered one.
 */
#include "ZeltCore/mail/MailboxReader.hpp"

#include "ZeltCore/mail/EmlxStore.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MaildirStore.hpp"
#include "ZeltCore/mail/MboxReader.hpp"
#include "ZeltCore/platform/Sha256.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace zelt::MailImport {
namespace fs = std::filesystem;

namespace {

// Only the ends are stripped: " <a@b> " becomes "a@b", while characters inside the ID stay.
std::string trimIDCharacters(std::string_view id) {
    auto strip = [](char c) { return c == '<' || c == '>' || c == ' ' || c == '\t'; };
    while (!id.empty() && strip(id.front())) id.remove_prefix(1);
    while (!id.empty() && strip(id.back())) id.remove_suffix(1);
    return std::string(id);
}

std::string rawHeader(const MIMEPart& message, const std::string& name) {
    const auto found = message.headers().find(name);
    return found == message.headers().end() ? std::string() : found->second;
}

// The size is taken without opening the file, so an oversized one can be reported without reading
// it.
std::optional<std::uint64_t> fileSize(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

MailboxReader::MailboxReader(const Mailbox& mailbox, std::uint64_t limit) : mailbox_(mailbox), limit_(limit) {
    switch (mailbox.format) {
    case MailboxFormat::emlx:
        files_ = messageFiles(mailbox.path);
        break;
    case MailboxFormat::maildir:
        files_ = maildir::messageFiles(mailbox.path);
        break;
    case MailboxFormat::mbox:
        mbox_ = std::make_unique<MboxReader>(mailbox.path, limit);
        break;
    }
}

// Defined here because the header only declares `MboxReader`, and `unique_ptr` needs the complete
// type to delete it.
MailboxReader::~MailboxReader() = default;

std::int64_t MailboxReader::expected() const {
    // The file may have grown since it was listed; taking the larger number keeps progress from
    // passing the total.
    if (mbox_) return std::max(mailbox_.messageCount, read_);
    return static_cast<std::int64_t>(files_.size());
}

// A message that is too large or cannot be read is still returned, with `message` empty, and takes
// a number. Nothing at all means the end.
std::optional<StoredMessage> MailboxReader::next() {
    StoredMessage stored;
    if (mbox_) {
        std::optional<MboxReader::Entry> entry = mbox_->next();
        if (!entry) return std::nullopt;
        stored.file = mailbox_.path;
        stored.offset = entry->offset;
        stored.length = entry->length;
        stored.size = entry->size;
        stored.tooLarge = entry->tooLarge;
        if (!entry->tooLarge) stored.message = MIMEPart(std::move(entry->bytes));
    } else {
        // `read_` counts the files already returned, so it is also the index of the next one.
        if (static_cast<std::size_t>(read_) >= files_.size()) return std::nullopt;
        stored.file = files_[static_cast<std::size_t>(read_)];
        const std::optional<std::uint64_t> size = fileSize(stored.file);
        // A failed size query leaves size 0 and `tooLarge` false; the read below then decides
        // whether there is a message.
        stored.size = size.value_or(0);
        stored.tooLarge = size && *size > limit_;
        if (!stored.tooLarge) {
            if (mailbox_.format == MailboxFormat::emlx) {
                stored.message = read(stored.file);
            } else if (std::optional<std::string> bytes = mail::readBounded(stored.file, limit_)) {
                stored.message = MIMEPart(std::move(*bytes));
            }
        }
    }
    stored.number = ++read_;
    return stored;
}

std::string identity(const MIMEPart& message, MailboxFormat format, const fs::path& file) {
    std::string id = trimIDCharacters(rawHeader(message, "message-id"));
    if (!id.empty()) return id;
    switch (format) {
    case MailboxFormat::emlx:
        return file.string();
    case MailboxFormat::maildir:
        // Going up twice drops the file name and "cur" or "new": "/m/cur/12:2,S" and "/m/new/12"
        // both give "/m/12".
        return (file.parent_path().parent_path() / maildir::uniqueName(file)).string();
    case MailboxFormat::mbox:
        break;
    }
    Sha256 hash;
    for (const char* name : {"date", "from", "to", "subject"}) {
        hash.update(rawHeader(message, name));
        // The line feed keeps neighbouring fields apart, so text moving from the end of one to the
        // start of the next changes the hash.
        hash.update("\n");
    }
    hash.update(message.body());
    return file.string() + "#" + hash.finish().substr(0, 16);
}

// For mbox the remembered place is tried first, which avoids scanning the file; the full scan runs
// only when that place no longer yields the message.
std::optional<MIMEPart> reread(const Message& message, std::uint64_t limit) {
    switch (message.format) {
    case MailboxFormat::emlx:
        return read(message.file);
    case MailboxFormat::maildir: {
        const std::optional<fs::path> file = maildir::locate(message.file);
        if (!file) return std::nullopt;
        std::optional<std::string> bytes = mail::readBounded(*file, limit);
        if (!bytes) return std::nullopt;
        return MIMEPart(std::move(*bytes));
    }
    case MailboxFormat::mbox:
        break;
    }
    // Messages before it may have been deleted (and the file compacted) since the scan.
    if (std::optional<MboxReader::Entry> entry = MboxReader::readAt(message.file, message.offset, message.length, limit);
        entry && !entry->tooLarge) {
        MIMEPart parsed(std::move(entry->bytes));
        // `message.file` has to be the path used in the scan, since the fallback identity contains
        // it.
        if (identity(parsed, MailboxFormat::mbox, message.file) == message.id) return parsed;
    }
    MboxReader reader(message.file, limit);
    while (std::optional<MboxReader::Entry> entry = reader.next()) {
        // Without its bytes no identity can be computed, so an oversized message cannot be
        // matched.
        if (entry->tooLarge) continue;
        MIMEPart parsed(std::move(entry->bytes));
        if (identity(parsed, MailboxFormat::mbox, message.file) == message.id) return parsed;
    }
    return std::nullopt;
}

}  // namespace zelt::MailImport

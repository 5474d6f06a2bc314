#pragma once

// Streams the messages of an mbox file one at a time, reading the file in blocks: memory stays
// bounded by the block and the one message kept, whatever the file's size. Read-only.
//
// A message begins after a "From " line. Such a line separates messages when it carries a
// date the way the writers put it there: anywhere when it ends like the classic postmark
// ("From sender Tue Mar  5 10:00:00 2024"), and after an empty line (or at the start of the
// file) when it holds a time and a year, or is Thunderbird's "From - …" or a bare "From ".
// Any other "From " line belongs to the body. Lines quoted as ">From ", ">>From ", … lose one
// ">" (mboxrd; for mboxo's ">From " the same). The empty line that ends each message before
// the next "From " line is not part of it. Lines may end in LF or CR LF; a last message
// without a final line break is read as it is. Messages Thunderbird has marked deleted
// ("X-Mozilla-Status" with the expunged flag) are no messages of the mailbox.
//
// Not shared: one reader belongs to one thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::MailImport {

class MboxReader final {
public:
    enum class Keep {
        message,  // the whole message
        headers,  // only its header block (enough to count messages)
    };

    struct Entry {
        std::uint64_t offset = 0;  // where the message begins: the first byte after its "From " line
        std::uint64_t length = 0;  // its bytes in the file, up to the next "From " line
        std::uint64_t size = 0;    // its size once unquoted
        bool tooLarge = false;     // larger than the limit: `bytes` is empty
        std::string bytes;         // the unquoted message (or its header block)
    };

    // Reads the whole file. A file that cannot be opened reads as one without messages.
    MboxReader(const std::filesystem::path& file, std::uint64_t limit, Keep keep = Keep::message);
    ~MboxReader();
    MboxReader(const MboxReader&) = delete;
    MboxReader& operator=(const MboxReader&) = delete;

    // The next message, or nothing at the end of the file (a read error ends it too).
    std::optional<Entry> next();

    // The one message at `offset` (an `Entry::offset`), read up to `length` bytes or the next
    // "From " line; nothing when it cannot be read or is marked deleted.
    static std::optional<Entry> readAt(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t length,
                                       std::uint64_t limit);

    // The number of messages of the file, read through once without keeping them.
    static std::int64_t count(const std::filesystem::path& file, std::uint64_t limit);

    // The file begins with a "From " line.
    static bool looksLikeMbox(const std::filesystem::path& file);

    // Whether a line (without its line break) separates two messages.
    static bool isSeparator(std::string_view line, bool afterEmptyLine);

private:
    MboxReader(const std::filesystem::path& file, std::uint64_t limit, Keep keep, std::uint64_t start,
               std::uint64_t end);

    bool fill(std::size_t wanted);
    std::uint64_t position() const { return bufferStart_ + pos_; }
    template <class Sink>
    void copyLine(std::size_t skip, Sink&& sink);

    int fd_ = -1;
    std::uint64_t limit_;
    Keep keep_;
    std::uint64_t end_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::uint64_t bufferStart_ = 0;
    bool eof_ = false;
    bool afterEmptyLine_ = true;
    std::optional<std::uint64_t> pending_;  // the start of the next message, once its "From " line is read
};

}  // namespace zelt::MailImport

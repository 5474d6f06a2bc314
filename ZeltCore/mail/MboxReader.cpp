/*
 * Reads an mbox file as a stream and cuts it into messages at its "From " lines. A fixed buffer
 * slides over the file: `fill` makes the start of a line visible, `isSeparator` judges it, and
 * `copyLine` consumes the whole line, however long. `next` carries two facts from one call to the
 * next: `pending_`, where a message begins whose "From " line has already been consumed, and
 * `afterEmptyLine_`, which loosens the separator test. `readAt` and `count` run the same loop over
 * a window of the file or with only the headers kept.
 */
#include "ZeltCore/mail/MboxReader.hpp"

#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/RegularFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace zelt::MailImport {

namespace {

// Must be at least `kInspectBytes`: `fill` takes a buffer without room for the end of the file.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// What is looked at of a line to tell a "From " line: postmarks are short.
constexpr std::size_t kInspectBytes = 1024;
// A header block longer than this is not searched for the deleted mark.
constexpr std::size_t kMaxHeaderBytes = std::size_t{64} << 10;

bool isDigits(std::string_view token, std::size_t least, std::size_t most) {
    if (token.size() < least || token.size() > most) return false;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool isOneOf(std::string_view token, std::string_view names) {
    if (token.size() != 3) return false;
    // Steps of three keep the comparison on whole names, so letters spanning two names, such as
    // "onT", do not match.
    for (std::size_t i = 0; i + 3 <= names.size(); i += 3) {
        if (names.substr(i, 3) == token) return true;
    }
    return false;
}

bool isWeekday(std::string_view token) { return isOneOf(token, "MonTueWedThuFriSatSun"); }
bool isMonth(std::string_view token) { return isOneOf(token, "JanFebMarAprMayJunJulAugSepOctNovDec"); }
bool isYear(std::string_view token) { return isDigits(token, 4, 4); }

// "9:05", "10:00" or "10:00:00".
bool isTime(std::string_view token) {
    // For "9:05" the hour is "9" and the rest "05"; for "10:00:00" the rest is "00:00", five
    // characters with a colon in the middle. Only the shape is tested, not the range of the
    // numbers.
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos || !isDigits(token.substr(0, colon), 1, 2)) return false;
    const std::string_view rest = token.substr(colon + 1);
    if (isDigits(rest, 2, 2)) return true;
    return rest.size() == 5 && rest[2] == ':' && isDigits(rest.substr(0, 2), 2, 2) && isDigits(rest.substr(3), 2, 2);
}

// Words are views into `text`. The cap of 64 bounds the work on a long line that merely begins
// like a postmark.
std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i < text.size() && found.size() < 64) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) found.push_back(text.substr(start, i - start));
    }
    return found;
}

// "Tue Mar  5 10:00:00 2024", also with a zone name before the year.
bool hasPostmarkDate(const std::vector<std::string_view>& words) {
    // The date may start at any word, because the sender before it can consist of several. The
    // bound guarantees the five words read at `i` to `i + 4`.
    for (std::size_t i = 0; i + 4 < words.size(); ++i) {
        if (!isWeekday(words[i]) || !isMonth(words[i + 1]) || !isDigits(words[i + 2], 1, 2) || !isTime(words[i + 3])) {
            continue;
        }
        if (isYear(words[i + 4])) return true;
        // In "Tue Mar 5 10:00:00 CET 2024" the zone takes the year's place and the year follows
        // one word later.
        if (i + 5 < words.size() && isYear(words[i + 5])) return true;
    }
    return false;
}

// Matches ">From " and also ">>From ", since writers add one ">" to lines that are already quoted.
// The caller drops just one, so ">>From " becomes ">From ".
bool quotedFrom(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == '>') ++i;
    return i > 0 && line.substr(i).starts_with("From ");
}

// The first status field decides. "X-Mozilla-Status: 0009" has the bit 0x0008 set and counts as
// deleted; "0001" does not.
bool expunged(std::string_view headers) {
    for (std::string_view line : mail::split(headers, "\n")) {
        constexpr std::string_view key = "x-mozilla-status:";
        if (line.size() < key.size()) continue;
        bool matches = true;
        for (std::size_t i = 0; i < key.size() && matches; ++i) {
            const char c = line[i];
            // Lowercases ASCII only, independent of the locale. The colon is part of the key, so a
            // longer field name such as "X-Mozilla-Status2:" does not match.
            matches = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == key[i];
        }
        if (!matches) continue;
        unsigned value = 0;
        std::size_t digits = 0;
        for (char c : line.substr(key.size())) {
            if (c == ' ' || c == '\t') {
                if (digits > 0) break;
                continue;
            }
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            // Eight hexadecimal digits fill 32 bits, so stopping at the ninth keeps `value` from
            // overflowing. A trailing CR also ends the number here.
            if (digit < 0 || ++digits > 8) break;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return (value & 0x0008U) != 0;  // Thunderbird's "expunged" flag
    }
    return false;
}

}  // namespace

MboxReader::MboxReader(const std::filesystem::path& file, std::uint64_t limit, Keep keep)
    : MboxReader(file, limit, keep, 0, std::numeric_limits<std::uint64_t>::max()) {}

MboxReader::MboxReader(const std::filesystem::path& file, std::uint64_t limit, Keep keep, std::uint64_t start,
                       std::uint64_t end)
    : limit_(limit), keep_(keep), end_(end), buffer_(kBlockBytes), bufferStart_(start) {
    // A named pipe in a store reads as an empty mailbox; it is never waited on.
    if (std::optional<RegularFile> opened = RegularFile::tryOpen(file)) fd_ = opened->release();
    if (fd_ >= 0) {
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
        if (start > 0 && ::lseek(fd_, static_cast<off_t>(start), SEEK_SET) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // Without a descriptor the reader starts at its end, so `fill` never calls `read` on it.
    eof_ = fd_ < 0;
}

MboxReader::~MboxReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Makes at least `wanted` unread bytes available unless the file or window ends first, and returns
// whether any are left. Unread bytes may move to the front of the buffer, so views into it from
// before the call are no longer valid.
bool MboxReader::fill(std::size_t wanted) {
    if (len_ - pos_ >= wanted || eof_) return len_ > pos_;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
        // `bufferStart_` is the file offset of the first buffer byte and must advance with the
        // move, or the offsets of later messages would be wrong.
        bufferStart_ += pos_;
        len_ -= pos_;
        pos_ = 0;
    }
    while (len_ < wanted && !eof_) {
        const std::uint64_t fileEnd = bufferStart_ + len_;
        std::size_t room = buffer_.size() - len_;
        // Reading never passes `end_`, so this difference cannot wrap and `readAt` sees nothing
        // beyond its window.
        if (end_ - fileEnd < room) room = static_cast<std::size_t>(end_ - fileEnd);
        if (room == 0) {
            eof_ = true;
            break;
        }
        const ssize_t n = ::read(fd_, buffer_.data() + len_, room);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            break;
        }
        len_ += static_cast<std::size_t>(n);
    }
    return len_ > pos_;
}

template <class Sink>
void MboxReader::copyLine(std::size_t skip, Sink&& sink) {
    pos_ += skip;
    for (;;) {
        // Refilling only once the buffer is used up means no bytes have to be moved, and the piece
        // given to `sink` before is no longer needed.
        if (pos_ == len_ && !fill(1)) return;
        const char* start = buffer_.data() + pos_;
        const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
        const std::size_t n = lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - start) + 1 : len_ - pos_;
        sink(start, n);
        pos_ += n;
        if (lineFeed != nullptr) return;
    }
}

// A full postmark date is enough anywhere. Weaker forms count only after an empty line, since body
// text can also begin with "From ".
bool MboxReader::isSeparator(std::string_view line, bool afterEmptyLine) {
    if (!line.starts_with("From ")) return false;
    const std::string_view rest = line.substr(5);
    const std::vector<std::string_view> words = tokens(rest);
    if (hasPostmarkDate(words)) return true;
    if (!afterEmptyLine) return false;
    // A bare "From " line or one starting with "-" is accepted without a date.
    if (words.empty() || words.front() == "-") return true;
    bool time = false;
    bool year = false;
    for (std::string_view word : words) {
        while (!word.empty() && word.back() == ',') word.remove_suffix(1);
        time = time || isTime(word);
        year = year || isYear(word);
    }
    // Accepts other date layouts: in "From bob 5 Mar 2024, 10:00" the comma is removed, and both a
    // year and a time are found.
    return time && year;
}

// Returns the next message not marked as deleted. It consumes the following "From " line as well
// and leaves its end in `pending_` for the next round.
std::optional<MboxReader::Entry> MboxReader::next() {
    const auto discard = [](const char*, std::size_t) {};
    for (;;) {
        // Whatever comes before the first "From " line is no message.
        while (!pending_) {
            // Enough bytes are requested to judge the line before any of it is consumed, as
            // `copyLine` cannot go back.
            if (!fill(kInspectBytes)) return std::nullopt;
            const std::string_view head(buffer_.data() + pos_, std::min(len_ - pos_, kInspectBytes));
            const std::size_t lineFeed = head.find('\n');
            std::string_view line = head.substr(0, lineFeed);
            if (lineFeed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
            const bool separator = isSeparator(line, afterEmptyLine_);
            copyLine(0, discard);
            // A view without a line feed is a long or last line, not an empty one. `line` must not
            // be read after `copyLine`, but its length remains valid.
            afterEmptyLine_ = line.empty() && lineFeed != std::string_view::npos;
            if (separator) {
                pending_ = position();
                afterEmptyLine_ = false;
            }
        }

        Entry entry;
        entry.offset = *pending_;
        pending_.reset();
        std::string headers;
        bool inHeaders = true;
        const auto keepHeader = [&](const char* bytes, std::size_t n) {
            // Stops at the limit, so a message without an empty line cannot fill memory with
            // headers.
            if (inHeaders && headers.size() < kMaxHeaderBytes) headers.append(bytes, std::min(n, kMaxHeaderBytes - headers.size()));
        };
        const auto keepMessage = [&](const char* bytes, std::size_t n) {
            // Counts on even after the limit is passed, so the entry of an oversized message still
            // reports its full size.
            entry.size += n;
            if (keep_ != Keep::message || entry.tooLarge) return;
            if (entry.size > limit_) {
                entry.tooLarge = true;
                // The swap gives the memory back at once, which `clear` need not do.
                std::string().swap(entry.bytes);
            } else {
                entry.bytes.append(bytes, n);
            }
        };
        const auto keep = [&](const char* bytes, std::size_t n) {
            keepHeader(bytes, n);
            keepMessage(bytes, n);
        };
        // An empty line is held back until a line other than the next "From " line follows:
        // the one before that line is the mailbox's, and never counts against the limit.
        std::string heldEmptyLine;
        const auto hold = [&](const char* bytes, std::size_t n) {
            keepHeader(bytes, n);
            heldEmptyLine.append(bytes, n);
        };
        bool ended = false;
        while (fill(kInspectBytes)) {
            const std::uint64_t lineStart = position();
            const std::string_view head(buffer_.data() + pos_, std::min(len_ - pos_, kInspectBytes));
            const std::size_t lineFeed = head.find('\n');
            std::string_view line = head.substr(0, lineFeed);
            if (lineFeed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
            if (isSeparator(line, afterEmptyLine_)) {
                // `length` spans the raw bytes in the file, while `size` counts what the message
                // keeps. For "Subject: x", an empty line, "Hi" and another empty line before the
                // next "From " line, with LF endings, `length` is 16 and `size` 15.
                entry.length = lineStart - entry.offset;
                copyLine(0, discard);
                pending_ = position();
                afterEmptyLine_ = false;
                ended = true;
                break;
            }
            const bool empty = line.empty() && lineFeed != std::string_view::npos;
            // Another line has followed, so the held empty line belongs to the message. Of two
            // empty lines in a row only the second can still be the mailbox's.
            if (!heldEmptyLine.empty()) {
                keepMessage(heldEmptyLine.data(), heldEmptyLine.size());
                heldEmptyLine.clear();
            }
            if (empty) {
                copyLine(0, hold);
            } else {
                copyLine(quotedFrom(head) ? 1 : 0, keep);
            }
            afterEmptyLine_ = empty;
            // Cleared after the copy, so the empty line that ends the header block is still kept
            // with it.
            if (empty) inHeaders = false;
        }
        if (!ended) entry.length = position() - entry.offset;
        // Checked only once the message has been read to its end, so the reader already stands at
        // the next one.
        if (expunged(headers)) continue;
        if (keep_ == Keep::headers) entry.bytes = std::move(headers);
        return entry;
    }
}

std::optional<MboxReader::Entry> MboxReader::readAt(const std::filesystem::path& file, std::uint64_t offset,
                                                    std::uint64_t length, std::uint64_t limit) {
    // The window covers just the message's raw bytes, without its "From " line.
    MboxReader reader(file, limit, Keep::message, offset, offset + length);
    if (reader.fd_ < 0) return std::nullopt;
    // The "From " line lies before the window, so `next` must be told that a message starts here;
    // otherwise it would skip ahead in search of one.
    reader.pending_ = offset;
    reader.afterEmptyLine_ = false;
    std::optional<Entry> entry = reader.next();
    // A deleted message there is skipped by `next`, which then goes on to the one after it.
    if (entry && entry->offset != offset) return std::nullopt;
    return entry;
}

std::int64_t MboxReader::count(const std::filesystem::path& file, std::uint64_t limit) {
    // Keeping only headers avoids holding bodies. Deleted messages are left out and oversized ones
    // counted, just as `next` returns them when reading in full.
    MboxReader reader(file, limit, Keep::headers);
    std::int64_t messages = 0;
    while (reader.next()) ++messages;
    return messages;
}

bool MboxReader::looksLikeMbox(const std::filesystem::path& file) {
    const std::optional<std::string> start = mail::readPrefix(file, 5);
    // A file shorter than five bytes yields a shorter string and does not match.
    return start && *start == "From ";
}

}  // namespace zelt::MailImport

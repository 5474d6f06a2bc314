/*
 * Cuts and cleans mail text, and reads files and folders for the mailbox readers. Both file
 * readers share one path: open as a regular file, read up to a byte limit, then either keep the
 * cut prefix or refuse the file when more follows. Folder entries arrive in the file system's own
 * order, so code that needs a steady order sorts them by composed path afterwards. File type
 * checks look at the entry itself and do not follow symbolic links.
 */
#include "ZeltCore/mail/MailText.hpp"

#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Text.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace zelt::mail {

// The pieces are views into `text`, which must outlive them. Splitting "a,,b" at "," gives "a", ""
// and "b"; an empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        // An empty separator would match at `start` forever without moving it on, so the whole
        // text is returned as one piece instead.
        if (found == std::string_view::npos || separator.empty()) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

// Each separator is matched by its UTF-8 bytes and becomes one space, while CR LF becomes two. The
// result is never longer than the input, so the reserved space suffices.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where `char` is signed, a byte such as 0xC2 would be negative and never equal the
        // constants below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            out += ' ';  // NEL
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += ' ';  // line and paragraph separators
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

std::optional<std::string> readUpTo(int fd, std::size_t maxBytes, bool& more) {
    std::string content;
    char buffer[1 << 16];
    more = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before it delivered anything, so no bytes are lost by
            // trying again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return content;
        // `content` never exceeds `maxBytes`, so this cannot wrap. With a limit of 5 and a read of
        // 9 bytes, 5 are kept and `more` is set.
        const std::size_t room = maxBytes - content.size();
        if (static_cast<std::size_t>(n) > room) {
            content.append(buffer, room);
            more = true;
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() == maxBytes) {
            // One more byte tells a file of exactly maxBytes from a longer one.
            char probe;
            ssize_t extra;
            do {
                extra = ::read(fd, &probe, 1);
            } while (extra < 0 && errno == EINTR);
            more = extra > 0;
            return content;
        }
    }
}

std::optional<std::string> readLimited(const std::filesystem::path& path, std::size_t maxBytes, bool wholeOnly) {
    // A named pipe in a store is unreadable; it is never waited on.
    const std::optional<RegularFile> opened = RegularFile::tryOpen(path);
    if (!opened) return std::nullopt;
    bool more = false;
    std::optional<std::string> content = readUpTo(opened->descriptor(), maxBytes, more);
    // The prefix is already in memory here; `wholeOnly` turns a cut file into a failure rather
    // than handing out part of it.
    if (wholeOnly && more) return std::nullopt;
    return content;
}

}  // namespace

std::optional<std::string> readPrefix(const std::filesystem::path& path, std::size_t maxBytes) {
    return readLimited(path, maxBytes, false);
}

std::optional<std::string> readBounded(const std::filesystem::path& path, std::size_t maxBytes) {
    return readLimited(path, maxBytes, true);
}

std::optional<std::vector<std::filesystem::path>> listFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    std::vector<std::filesystem::path> entries;
    // A failed increment also makes the iterator the end iterator, so the loop stops and the
    // entries gathered so far are returned.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        entries.push_back(it->path());
    }
    return entries;
}

bool isFolder(const std::filesystem::path& path) {
    // A symbolic link is not followed: one pointing back up the tree would list the same
    // files again at every level.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

void sortByPath(std::vector<std::filesystem::path>& paths) {
    std::vector<std::pair<std::string, std::filesystem::path>> keyed;
    keyed.reserve(paths.size());
    // The key is computed before `emplace_back` moves the path, since `std::move` by itself is
    // only a cast. Composing once per path also spares doing it in each comparison.
    for (std::filesystem::path& path : paths) keyed.emplace_back(text::nfc(path.string()), std::move(path));
    // UTF-8 byte order of the composed texts is code-point order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    paths.clear();
    for (auto& entry : keyed) paths.push_back(std::move(entry.second));
}

std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    // `value_or` returns the vector by value and the loop keeps it alive, so its entries can be
    // moved out.
    for (std::filesystem::path& entry : listFolder(folder).value_or(std::vector<std::filesystem::path>{})) {
        if (isFolder(entry)) found.push_back(std::move(entry));
    }
    sortByPath(found);
    return found;
}

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

// A name such as ".emlx" counts as having no extension, because a single leading dot belongs to
// the stem.
std::string extensionOf(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return extension.empty() ? std::string() : extension.substr(1);
}

std::optional<std::vector<std::string_view>> exportedHeaderLines(std::string_view text) {
    if (!text.starts_with("E-mail from")) return std::nullopt;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (lines.size() < 12) {
        const std::size_t end = text.find('\n', start);
        // The last line may lack a line feed; `end` is then `npos` and the view runs to the end of
        // the text. The views point into `text`.
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.empty()) break;
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace zelt::mail

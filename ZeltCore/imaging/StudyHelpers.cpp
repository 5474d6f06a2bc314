/*
 * Turns raw study metadata into text, an eight-character date into one with dashes and the start
 * of an HTML page into its title, where the title passes through a bounded read, a UTF-8 repair
 * and a plain text search, and a failure at any step comes back as an empty optional.
 */
#include "ZeltCore/imaging/StudyHelpers.hpp"

#include <cerrno>

#include <unistd.h>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::imaging {

namespace {

constexpr std::size_t titleReadLimit = 4096;

// Up to `limit` bytes from the start of a regular file; nothing when it cannot be read (a
// named pipe included, which is never waited on).
std::optional<std::string> readPrefix(const std::filesystem::path& file, std::size_t limit) {
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return std::nullopt;
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    // One read may return fewer bytes than asked, hence the loop until the limit or the end of the
    // file.
    while (filled < limit) {
        const ssize_t got = ::read(opened->descriptor(), bytes.data() + filled, limit - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::optional<std::string> dicomDate(const std::optional<std::string>& text) {
    if (!text || text->size() != 8 || !numbers::parseInteger(*text)) return std::nullopt;
    return text->substr(0, 4) + "-" + text->substr(4, 2) + "-" + text->substr(6, 2);
}

std::optional<std::string> htmlTitle(const std::filesystem::path& file) {
    const auto bytes = readPrefix(file, titleReadLimit);
    if (!bytes) return std::nullopt;
    const std::string text = text::toValidUTF8(*bytes);
    constexpr std::string_view open = "<title>";
    constexpr std::string_view close = "</title>";
    const auto begin = text.find(open);
    if (begin == std::string::npos) return std::nullopt;
    // Searching from behind the opening tag keeps the length below from going negative:
    // "<title>CT</title>" has begin 0 and end 9, and 9 - 0 - 7 leaves the two characters of "CT".
    const auto end = text.find(close, begin + open.size());
    if (end == std::string::npos) return std::nullopt;
    return text.substr(begin + open.size(), end - begin - open.size());
}

}  // namespace zelt::imaging

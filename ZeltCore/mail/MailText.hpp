#pragma once

// Small text and file helpers shared by the mail import sources. Mail is untrusted input:
// every helper here is linear in its input and bounded in what it reads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::mail {

// Splits at every occurrence of `separator`, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);

// Line breaks (CR, LF, NEL, U+2028, U+2029) become spaces, so a value can never start a
// line of its own when it is written into a header line.
std::string oneLine(std::string_view text);

// The first `maxBytes` bytes of a file, or nothing when it cannot be opened or read or is no
// regular file (a named pipe is never waited on).
std::optional<std::string> readPrefix(const std::filesystem::path& path, std::size_t maxBytes);

// The whole file when it is at most `maxBytes` long; nothing when it is larger or unreadable (as
// readPrefix).
std::optional<std::string> readBounded(const std::filesystem::path& path, std::size_t maxBytes);

// The entries of a folder in listing order; nothing when it cannot be listed.
std::optional<std::vector<std::filesystem::path>> listFolder(const std::filesystem::path& folder);

// Sorts paths by their canonically composed text in code-point order (a file named with the
// number 10 before one named with 9), keeping the order of equal ones.
void sortByPath(std::vector<std::filesystem::path>& paths);

// The entries of a folder that are folders themselves (not links), sorted by name as
// `sortByPath` sorts; none when it cannot be listed.
std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder);

// A regular file itself, not a symbolic link to one.
bool isFile(const std::filesystem::path& path);

// A folder itself, not a symbolic link to one.
bool isFolder(const std::filesystem::path& path);

// The extension without its dot ("emlx" for "1.partial.emlx"); "" when there is none.
std::string extensionOf(const std::filesystem::path& path);

// The header lines of an exported message text: nothing unless it begins with "E-mail from";
// otherwise its first 12 lines, ending early at the first empty line, which ends the header
// block the export writes (lines of a forwarded body are no header lines).
std::optional<std::vector<std::string_view>> exportedHeaderLines(std::string_view text);

// Message files and attachments are read whole; larger files count as unreadable.
inline constexpr std::size_t kMaxMessageFileBytes = std::size_t{256} << 20;

}  // namespace zelt::mail

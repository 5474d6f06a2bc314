#pragma once

// What keeps a file or folder of the Medical folder from being read, in one wording wherever it
// is named: the scan's list of what it passed over and the backup's list of what it left out.
// A fault reads the same in both, and in our words, never the system's ("Input/output error").

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelt::unreadable {

// The reasons that say what to do about them (the backup's read-me matches on them).
inline constexpr std::string_view permissionDenied = "permission denied";
inline constexpr std::string_view diskReadError = "the disk reported a read error";
inline constexpr std::string_view shareDidNotAnswer = "the network share did not answer";
// A name that was to be read as a file and is something else (a named pipe, a device).
inline constexpr std::string_view notARegularFile = "not a regular file";

// What a name holds that is no file, for the scan and the backup that pass it over: "a named
// pipe, not a file"; a folder, a socket, a device likewise, anything else "not a regular file".
std::string notAFile(std::filesystem::file_type type);

// Why a file or folder whose open, listing or read failed with `error` cannot be read, in
// words: "permission denied".
std::string reasonFor(const std::error_code& error);

// Why `file` cannot be read, found the way Zelt reads the files of the user's folders: opened
// without blocking and as a regular file only (a named pipe is refused, never waited on), then
// its first `bytes` bytes read (all of it by default) in reads of the scan's size; none when
// they read. What it cannot tell: a read error past those bytes. For a caller that tells why a
// library (poppler, libvips, a zip reader) gave up on a file, and for a run that may not scan.
std::optional<std::string> whyUnreadable(const std::filesystem::path& file,
                                         std::uintmax_t bytes = std::numeric_limits<std::uintmax_t>::max());

// "Labs/scan.pdf: permission denied".
std::string fileLine(std::string_view path, std::string_view reason);

// "Private/: permission denied (nothing in it could be listed)"; for a listing that failed part
// way, "(some of what it holds could not be listed)".
std::string folderLine(std::string_view path, std::string_view reason, bool partly = false);

}  // namespace zelt::unreadable

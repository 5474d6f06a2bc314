#pragma once

// What keeps a file or folder of the Medical folder from being read, in one wording wherever it
// is named: the scan's list of what it passed over and the backup's list of what it left out.
// A fault reads the same in both, and in our words, never the system's ("Input/output error").

#include <filesystem>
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

// "Labs/scan.pdf: permission denied".
std::string fileLine(std::string_view path, std::string_view reason);

// "Private/: permission denied (nothing in it could be listed)"; for a listing that failed part
// way, "(some of what it holds could not be listed)".
std::string folderLine(std::string_view path, std::string_view reason, bool partly = false);

}  // namespace zelt::unreadable

#pragma once

#include "ZeltCore/util/Error.hpp"
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelt {

// A failed atomic write; the target is then unchanged.
class FileWriteError final : public Error {
public:
    using Error::Error;
    FileWriteError(const std::string& text, int error) : Error(text), error_(error) {}
    // The system's error number where the thrower kept it (writeFileInPlace), else 0.
    int error() const { return error_; }

private:
    int error_ = 0;
};

// The first letters of the name of every file or folder that exists only while an operation of
// ours runs (a write's temporary, a backup's partial file): backups leave such names out, and
// their owners sweep the ones a killed operation left.
inline constexpr std::string_view temporaryPrefix = ".zelt-";

struct AtomicWriteOptions {
    // Owner-only (0600) from the moment the temporary file exists: for files that may hold secrets.
    bool privateFile = false;
    // False leaves flushing to the caller, who calls flushFileSystem before relying on the file
    // (one flush for many new files instead of two for each). The replacement is still atomic
    // for readers; only a power loss before that flush could take the new file away, so it is
    // for new files that can be written again, never for replacing one.
    bool flush = true;
};

// The file a write put in place as it was written: its modification time (which the rename
// into place keeps) and size. Another write after it changes the one or the other.
struct WrittenFile {
    std::int64_t modifiedNs = 0;  // nanoseconds since 1970
    std::int64_t byteSize = 0;

    bool operator==(const WrittenFile&) const = default;
};

// Writes `bytes` to a temporary file in the target's folder and renames it over the target,
// so readers see the old file or the new one, never a part; the file and then the folder are
// flushed to disk, so a power loss cannot take the new file away. The folder must exist.
WrittenFile writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                AtomicWriteOptions options = {});

// Like writeFileAtomically, but the file is moved into place only when no file of that name
// exists; false, leaving everything as it was, when one does. For files that must never
// replace what the user already has, in the user's folders: the temporary is named with
// temporaryPrefix (".zelt-report.pdf.Ab12Cd"), so that backups leave it out, and is owner-only
// (0600), as the file then is.
bool writeNewFile(const std::filesystem::path& target, std::string_view bytes);

// Writes `bytes` into the file itself, made or emptied first, then flushes the file and its
// folder. A write cut off (the program killed) leaves no temporary file behind, but may leave
// the file empty or partly written: only for a file that is whole when empty (a mark), or whose
// reader tells a whole text from a part. Throws FileWriteError.
void writeFileInPlace(const std::filesystem::path& target, std::string_view bytes);

// Renames `from` to `to` without ever replacing an existing `to`: 0 on success, else the error
// number (EEXIST when `to` exists). On file systems without the no-replace rename, a file is
// moved by link and unlink instead.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// Renames `from` to `to` unless `to` exists; false when it does. Throws FileWriteError.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the temporary files that writes of this module left behind when they were cut off
// (".record.json.Ab12Cd", ".zelt-record.json.Ab12Cd"): only names of those forms, only regular
// files, and only those not
// changed for `minimumAge`, since a younger one may belong to a write under way. An empty
// `targetName` takes the temporaries of every target. Never throws; failures are left alone.
void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view targetName = {},
                            std::chrono::seconds minimumAge = std::chrono::minutes(5));

// Flushes every pending write of the file system that holds `path` to disk. Throws FileWriteError.
void flushFileSystem(const std::filesystem::path& path);

// Creates `folder` owner-only (0700) when it does not exist, its missing parents as usual; an
// existing folder keeps its mode. Throws std::filesystem::filesystem_error.
void createPrivateFolder(const std::filesystem::path& folder);

// The whole file, or nothing when it cannot be opened or read or is no regular file (see
// RegularFile: a named pipe is never waited on).
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace zelt

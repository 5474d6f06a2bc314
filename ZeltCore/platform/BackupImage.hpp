#pragma once

// The backup file: one file holding a tar stream of a folder, compressed with zstd on several
// threads and, with a password, encrypted in authenticated chunks (see BackupFileSink and
// BackupFileSource). It stands in for a compressed, encrypted disk image: "attaching" is
// extracting into a private folder, "detaching" is removing that folder.
//
// Backup files are untrusted input: every entry path is checked before it is used, only
// folders and regular files are ever created, and nothing is written outside the target.
// A Writer is used by one thread (it runs helper threads of its own for compressing, hashing
// and encrypting); the static readers share nothing between calls.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace zelt {

class RegularFile;

class BackupImage final {
public:
    // What an unpack by hand gives in place of a file whose read failed after its entry had
    // begun, so that the zeros which complete that entry never pass for the file.
    static constexpr std::string_view cutFileNote =
        "Zelt could not read this file whole when it made the backup, so the backup does not hold it: this note "
        "stands in its place. README.txt, at the top of the unpacked backup, names the file and why.\n";

    // The name of a backup file being written, before it replaces the destination; the
    // backup's staging folders use it too. Leftovers of this name are found by it.
    static constexpr std::string_view partialPrefix = ".zelt-backup-";

    struct Item {
        std::string path;  // "/"-separated, relative, checked with isSafePath
        bool isFolder = false;
        std::int64_t size = 0;
        std::uint32_t mode = 0600;     // permission bits
        std::int64_t modified = 0;     // seconds since 1970

        bool operator==(const Item&) const = default;
    };

    struct Written {
        std::int64_t size = 0;
        std::string sha256;  // lower-case hexadecimal of exactly the bytes written

        bool operator==(const Written&) const = default;
    };

    // Reads up to `length` of a file's next bytes into `buffer`, as read(2) does (-1 with errno
    // set on failure). A test stands a failing disk in for the system's read with it.
    using ReadBlock = std::function<ssize_t(int descriptor, char* buffer, std::size_t length)>;

    class Writer final {
    public:
        // Starts a new backup file beside `destination` (see BackupFileSink); files are read
        // with `readBlock`, the system's read when empty. Throws BackupImageError.
        Writer(const std::filesystem::path& destination, const std::optional<std::string>& password,
               ReadBlock readBlock = {});
        // Without commit, the partial file is removed and the destination left as it was.
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        void addFolder(const std::string& path, std::uint32_t mode, std::int64_t modified);
        // Streams the file's bytes into the backup and hashes them on the way. Throws
        // std::filesystem::filesystem_error when the file cannot be read or shrinks meanwhile,
        // and the writer goes on with the next file: one that fails within its first block
        // (HashingThread::bufferSize) leaves nothing in the stream; a longer one whose entry
        // has begun has the rest of its entry filled with zeros, as the entry's header promised
        // its size, followed by a second entry of the same name holding `cutFileNote`, which
        // an unpack by hand (tar extracts a later entry over an earlier one) leaves in the
        // file's place; both must then be left out of the manifest. When it cannot be opened,
        // before anything of it is written: NotRegularFileError when it is no regular file (a
        // named pipe is never waited on), ELOOP for a link. A Stop ends a long file between
        // two blocks with Cancelled; the writer is then done.
        Written addFile(const std::string& path, const std::filesystem::path& source, const std::stop_token& stop = {});
        // The same for a file the caller has opened (RegularFile::open refusing links).
        Written addFile(const std::string& path, const RegularFile& file, const std::stop_token& stop = {});
        void addData(const std::string& path, std::string_view bytes, std::int64_t modified);
        // Ends the stream and puts the finished file in place of the destination. After any
        // failure the writer can only be destroyed.
        void commit();

    private:
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    // Reads one entry's bytes in blocks, in order.
    using ReadData = std::function<void(const std::function<void(std::string_view)>& block)>;

    // Calls `visit` for every folder and regular file in the backup's order; other entries
    // are passed over. Throws BackupImageError (wrongPassword, notABackupFile, damaged, io) or
    // Cancelled; reading stops at the first damaged byte.
    static void read(const std::filesystem::path& file, const std::optional<std::string>& password,
                     const std::function<void(const Item&, const ReadData&)>& visit, std::stop_token stop = {});

    // Extracts every folder and regular file below `target`, which must exist and be empty,
    // calling `arriving` (when given) with each before it is written; it may throw to stop.
    // A later entry of a name replaces the file an earlier one made, as tar's does.
    // A file gets the entry's permissions as far as the user's umask allows them, always
    // readable and writable by its owner, never set-id and never writable by everyone.
    // Throws as `read` does, or BackupImageError (noSpace, io) when a file cannot be written.
    static void extract(const std::filesystem::path& file, const std::optional<std::string>& password,
                        const std::filesystem::path& target, std::stop_token stop = {},
                        const std::function<void(const Item&)>& arriving = {});

    // From the header alone; false for a file that is unreadable or no backup file.
    static bool isEncrypted(const std::filesystem::path& file);
    // The bytes the stream holds once decompressed (what extracting needs, roughly).
    static std::optional<std::uint64_t> contentBytes(const std::filesystem::path& file);

    // A relative path of non-empty components without ".", ".." or NUL, at most 4096 bytes.
    static bool isSafePath(std::string_view path);
};

}  // namespace zelt

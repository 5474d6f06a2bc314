#pragma once

// The bytes of a backup file on their way back: the header is read and, for an encrypted
// file, the password proven against the header's key check before anything else; then the
// chunks are decrypted and checked one by one, in order. Not for use by two threads at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ZeltCore/platform/BackupImageHeader.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {

class BackupFileSource final {
public:
    // Throws BackupImageError: io when the file cannot be opened or read or is no regular file
    // (a named pipe is refused, never waited on), notABackupFile when
    // it has no backup header, wrongPassword when the password (or its absence) does not fit.
    BackupFileSource(const std::filesystem::path& file, const std::optional<std::string>& password);
    ~BackupFileSource();
    BackupFileSource(const BackupFileSource&) = delete;
    BackupFileSource& operator=(const BackupFileSource&) = delete;

    const BackupImageHeader& header() const { return header_; }

    // Replaces `out` with the next block of the file's plain bytes; false at the end. Throws
    // BackupImageError (damaged) for a chunk that fails its check or a file that ends early.
    bool next(std::string& out);

    // The header alone; nothing when the file cannot be read or is no backup file.
    static std::optional<BackupImageHeader> readHeader(const std::filesystem::path& file);

private:
    std::size_t readFully(char* into, std::size_t count);

    std::filesystem::path file_;
    RegularFile source_;
    BackupImageHeader header_;
    std::unique_ptr<BackupCipher> cipher_;
    std::string sealed_;
    std::uint32_t counter_ = 0;
    bool ended_ = false;
};

}  // namespace zelt

#pragma once

// The bytes of a backup file on their way to disk: a temporary file beside the destination,
// encrypted chunk by chunk when a password is given, renamed over the destination only once
// it is complete. An existing backup at the destination therefore stays whole until then.
// Not for use by two threads at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/platform/BackupImageHeader.hpp"

namespace zelt {

class BackupFileSink final {
public:
    // Throws BackupImageError (io) when the temporary file cannot be created.
    BackupFileSink(const std::filesystem::path& destination, const std::optional<std::string>& password);
    // Removes the temporary file unless committed.
    ~BackupFileSink();
    BackupFileSink(const BackupFileSink&) = delete;
    BackupFileSink& operator=(const BackupFileSink&) = delete;

    void write(std::string_view bytes);
    // Seals the last chunk, writes the header, flushes the file to disk and renames it over
    // the destination.
    void commit(std::uint64_t contentBytes);

private:
    void writeOut(std::string_view bytes);
    void sealChunk(bool last);

    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
    BackupImageHeader header_;
    std::unique_ptr<BackupCipher> cipher_;
    std::string plain_;   // the chunk being filled
    std::string sealed_;  // reused for each sealed chunk
    std::uint32_t counter_ = 0;
};

}  // namespace zelt

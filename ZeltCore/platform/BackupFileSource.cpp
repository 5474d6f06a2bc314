/*
 * Reads a backup file from front to back and hands out its content, decrypted where needed. The
 * constructor reads the header, checks the password if the file is encrypted, and leaves the
 * descriptor just behind the header. Each `next` continues from there, so file position and chunk
 * counter advance together, until it returns false. `readHeader` stands apart: it opens the file
 * itself and needs no password.
 */
#include "ZeltCore/platform/BackupFileSource.hpp"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {

namespace {

// Only unencrypted files are read in this size; their content has no chunk bounds, so it is free
// to differ from the size of the writer's blocks.
constexpr std::size_t readBlock = 1u << 20;

// A named pipe with a backup's name is refused, never waited on.
RegularFile openSource(const std::filesystem::path& file) {
    // Called from the constructor's initialiser list, so the errors are translated here rather
    // than in its body.
    try {
        return RegularFile::open(file);
    } catch (const NotRegularFileError&) {
        throw BackupImageError(BackupImageError::Kind::io, "Cannot open " + file.string() + ": not a regular file");
    } catch (const std::filesystem::filesystem_error& error) {
        throw BackupImageError(BackupImageError::Kind::io,
                               "Cannot open " + file.string() + ": " + std::strerror(error.code().value()));
    }
}

[[noreturn]] void sourceDamaged(const std::string& what) {
    throw BackupImageError(BackupImageError::Kind::damaged, "the backup file is damaged (" + what + ")");
}

}  // namespace

BackupFileSource::BackupFileSource(const std::filesystem::path& file, const std::optional<std::string>& password)
    : file_(file), source_(openSource(file)) {
    std::string bytes(BackupImageHeader::bytes, '\0');
    const std::size_t got = readFully(bytes.data(), bytes.size());
    // A file shorter than a header is decoded from the bytes it really has, without the zero
    // padding of the buffer.
    const std::optional<BackupImageHeader> header = BackupImageHeader::decode(std::string_view(bytes).substr(0, got));
    if (!header) throw BackupImageError(BackupImageError::Kind::notABackupFile, "not a backup file");
    header_ = *header;
    // `cipher_` stays empty here, which is how `next` knows plain content. A password given for
    // such a file is ignored.
    if (!header_.encrypted) return;
    if (!password) throw BackupImageError(BackupImageError::Kind::wrongPassword, "a password is needed");
    // The size sets how much `next` allocates, and the key check has not yet vouched for the
    // header, so it is bounded first.
    if (header_.chunkSize == 0 || header_.chunkSize > BackupImageHeader::maximumChunkSize) sourceDamaged("chunk size");
    cipher_ = std::make_unique<BackupCipher>(BackupCipher::deriveKey(*password, header_.key), header_.prefix);
    const BackupCipher::Tag check = cipher_->keyCheck(std::string_view(bytes).substr(0, BackupImageHeader::checkedBytes));
    // A changed byte in the checked part of the header also ends here, as the tag cannot tell that
    // from a wrong password.
    if (check != header_.check) throw BackupImageError(BackupImageError::Kind::wrongPassword, "wrong password");
}

BackupFileSource::~BackupFileSource() = default;

// Repeats short reads, so a result below `count` means the end of the file; `next` relies on this
// to recognise the last chunk.
std::size_t BackupFileSource::readFully(char* into, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::read(source_.descriptor(), into + total, count - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw BackupImageError(BackupImageError::Kind::io,
                                   "Cannot read " + file_.string() + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

bool BackupFileSource::next(std::string& out) {
    if (ended_) return false;
    if (!cipher_) {
        out.resize(readBlock);
        out.resize(readFully(out.data(), readBlock));
        if (out.empty()) ended_ = true;
        return !ended_;
    }
    // With a chunk size of 1000, 2500 bytes of content are read as 1016, 1016 and 516. For 2000
    // bytes the last chunk is a bare tag of 16, and `next` returns true with `out` empty, so an
    // empty block is not the end.
    const std::size_t sealedSize = header_.chunkSize + BackupCipher::tagBytes;
    sealed_.resize(sealedSize);
    sealed_.resize(readFully(sealed_.data(), sealedSize));
    // Only the last chunk is shorter than a full one; a file cut at a chunk boundary lacks it.
    const bool last = sealed_.size() < sealedSize;
    if (last && sealed_.size() < BackupCipher::tagBytes) sourceDamaged("it ends early");
    // A file cut inside a chunk fails here too: its short piece is opened as the last one, but was
    // sealed as a middle one.
    if (!cipher_->open(counter_, last, sealed_, out)) sourceDamaged("chunk " + numbers::integer(counter_) + " fails its check");
    ++counter_;
    if (last) {
        // The short read already met the end of the file, so a byte found now was added since.
        char extra = 0;
        if (readFully(&extra, 1) != 0) sourceDamaged("bytes after the last chunk");
        ended_ = true;
    }
    return true;
}

std::optional<BackupImageHeader> BackupFileSource::readHeader(const std::filesystem::path& file) {
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return std::nullopt;
    std::string bytes(BackupImageHeader::bytes, '\0');
    // The fields returned are as the file states them, with no key check made.
    const ssize_t got = ::pread(opened->descriptor(), bytes.data(), bytes.size(), 0);
    if (got != static_cast<ssize_t>(bytes.size())) return std::nullopt;
    return BackupImageHeader::decode(bytes);
}

}  // namespace zelt

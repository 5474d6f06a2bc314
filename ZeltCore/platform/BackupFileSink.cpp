#include "ZeltCore/platform/BackupFileSink.hpp"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/platform/BackupImageError.hpp"

namespace zelt {

namespace {

[[noreturn]] void ioFailure(const std::string& what, const std::filesystem::path& path, int error) {
    throw BackupImageError(BackupImageError::Kind::io, what + " " + path.string() + ": " + std::strerror(error));
}

}  // namespace

BackupFileSink::BackupFileSink(const std::filesystem::path& destination, const std::optional<std::string>& password)
    : destination_(destination) {
    const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    // A hidden name that the backup's own exclusion rule leaves out, should it lie in a
    // folder being backed up; mkstemp creates it owner-only.
    std::string pattern = (folder / ".zelt-backup-XXXXXX").string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) ioFailure("Cannot create a temporary file beside", destination, errno);
    temporary_ = pattern;
    if (password) {
        header_.encrypted = true;
        BackupCipher::randomBytes(header_.key.salt.data(), header_.key.salt.size());
        BackupCipher::randomBytes(header_.prefix.data(), header_.prefix.size());
        cipher_ = std::make_unique<BackupCipher>(BackupCipher::deriveKey(*password, header_.key), header_.prefix);
        plain_.reserve(header_.chunkSize);
        sealed_.reserve(header_.chunkSize + BackupCipher::tagBytes);
    }
    writeOut(std::string(BackupImageHeader::bytes, '\0'));  // the real header follows at commit
}

BackupFileSink::~BackupFileSink() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void BackupFileSink::writeOut(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ioFailure("Cannot write", destination_, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void BackupFileSink::sealChunk(bool last) {
    if (counter_ == std::numeric_limits<std::uint32_t>::max())
        throw BackupImageError(BackupImageError::Kind::io, "The backup is too large to encrypt");
    sealed_.clear();
    cipher_->seal(counter_++, last, plain_, sealed_);
    plain_.clear();
    writeOut(sealed_);
}

void BackupFileSink::write(std::string_view bytes) {
    if (!cipher_) {
        writeOut(bytes);
        return;
    }
    // A full chunk is never the last one: the last is always shorter (possibly empty), so a
    // reader knows the end from the length alone.
    while (!bytes.empty()) {
        const std::size_t take = std::min<std::size_t>(bytes.size(), header_.chunkSize - plain_.size());
        plain_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (plain_.size() == header_.chunkSize) sealChunk(false);
    }
}

void BackupFileSink::commit(std::uint64_t contentBytes) {
    if (cipher_) sealChunk(true);
    header_.contentBytes = contentBytes;
    if (cipher_) {
        const std::string unchecked = header_.encode();
        header_.check = cipher_->keyCheck(std::string_view(unchecked).substr(0, BackupImageHeader::checkedBytes));
    }
    const std::string header = header_.encode();
    if (::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
        ioFailure("Cannot write", destination_, errno ? errno : EIO);
    if (::fsync(fd_) != 0) ioFailure("Cannot write", destination_, errno);
    if (::close(fd_) != 0) {
        fd_ = -1;
        ioFailure("Cannot write", destination_, errno);
    }
    fd_ = -1;
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) ioFailure("Cannot replace", destination_, errno);
    committed_ = true;
}

}  // namespace zelt

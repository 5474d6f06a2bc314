#include "ZeltCore/platform/BackupFileSink.hpp"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"

namespace zelt {

namespace {

[[noreturn]] void ioFailure(const std::string& what, const std::filesystem::path& path, int error) {
    throw BackupImageError(BackupImageError::kindOf(error), what + " " + path.string() + ": " + std::strerror(error));
}

constexpr std::size_t plainBlock = 4u << 20;
constexpr std::size_t blocksInFlight = 4;

}  // namespace

BackupFileSink::BackupFileSink(const std::filesystem::path& destination, const std::optional<std::string>& password)
    : destination_(destination) {
    const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    // A hidden name that the backup's own exclusion rule leaves out, should it lie in a
    // folder being backed up. Its lock tells a later backup whether a killed one left it.
    try {
        partial_ = std::make_unique<LockedTemporary>(folder, BackupImage::partialPrefix, LockedTemporary::Kind::file);
    } catch (const std::filesystem::filesystem_error& failure) {
        ioFailure("Cannot create a temporary file beside", destination, failure.code().value());
    }
    // A descriptor of its own, so that closing it reports a failed write while the lock stays.
    fd_ = ::fcntl(partial_->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) ioFailure("Cannot write", destination, errno);
    // The destructor does not run for a constructor that throws, but `partial_` is removed
    // with the members.
    try {
        blockSize_ = plainBlock;
        if (password) {
            header_.encrypted = true;
            BackupCipher::randomBytes(header_.key.salt.data(), header_.key.salt.size());
            BackupCipher::randomBytes(header_.prefix.data(), header_.prefix.size());
            cipher_ = std::make_unique<BackupCipher>(BackupCipher::deriveKey(*password, header_.key), header_.prefix);
            blockSize_ = header_.chunkSize;
        }
        writeOut(std::string(BackupImageHeader::bytes, '\0'));  // the real header follows at commit
        plain_.reserve(blockSize_);
        worker_ = std::thread([this] { work(); });
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

BackupFileSink::~BackupFileSink() {
    {
        const std::lock_guard guard(lock_);
        if (!committed_) queue_.clear();  // nothing of an abandoned file is worth writing
    }
    stopWorker();
    if (fd_ >= 0) ::close(fd_);
    // `partial_` goes last: the partial file with it, unless it became the destination.
}

void BackupFileSink::stopWorker() {
    if (!worker_.joinable()) return;
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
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

void BackupFileSink::work() {
    std::string sealed;
    for (;;) {
        Block block;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;  // stopping, and everything handed over is written
            block = std::move(queue_.front());
            queue_.pop_front();
        }
        changed_.notify_all();
        try {
            if (cipher_) {
                if (counter_ == std::numeric_limits<std::uint32_t>::max())
                    throw BackupImageError(BackupImageError::Kind::io, "The backup is too large to encrypt");
                sealed.clear();
                cipher_->seal(counter_++, block.last, block.bytes, sealed);
                writeOut(sealed);
            } else {
                writeOut(block.bytes);
            }
        } catch (...) {
            const std::lock_guard guard(lock_);
            failure_ = std::current_exception();
            queue_.clear();
            changed_.notify_all();
            return;
        }
        block.bytes.clear();
        const std::lock_guard guard(lock_);
        spare_.push_back(std::move(block.bytes));
    }
}

void BackupFileSink::hand(bool last) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return queue_.size() < blocksInFlight || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    queue_.push_back({std::move(plain_), last});
    if (spare_.empty()) {
        plain_ = std::string();
        plain_.reserve(blockSize_);
    } else {
        plain_ = std::move(spare_.back());
        spare_.pop_back();
    }
    guard.unlock();
    changed_.notify_all();
}

void BackupFileSink::write(std::string_view bytes) {
    // For an encrypted file a full chunk is never the last one: the last is always shorter
    // (possibly empty), so a reader knows the end from the length alone.
    while (!bytes.empty()) {
        const std::size_t take = std::min<std::size_t>(bytes.size(), blockSize_ - plain_.size());
        plain_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (plain_.size() == blockSize_) hand(false);
    }
}

void BackupFileSink::commit(std::uint64_t contentBytes) {
    if (cipher_ || !plain_.empty()) hand(true);
    stopWorker();
    if (failure_) std::rethrow_exception(failure_);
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
    if (::rename(partial_->path().c_str(), destination_.c_str()) != 0) ioFailure("Cannot replace", destination_, errno);
    partial_->disown();
    committed_ = true;
}

}  // namespace zelt

#include "ZeltCore/platform/BackupImage.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/platform/BackupFileSink.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/platform/HashingThread.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr int compressionLevel = 3;

struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using Entry = std::unique_ptr<archive_entry, EntryFree>;

Entry newEntry(const std::string& path, bool folder, std::int64_t size, std::uint32_t mode, std::int64_t modified) {
    Entry entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), path.c_str());
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), static_cast<mode_t>(mode & 0777));
    archive_entry_set_size(entry.get(), folder ? 0 : size);
    archive_entry_set_mtime(entry.get(), static_cast<time_t>(modified), 0);
    return entry;
}

}  // namespace

// The tar writer hands its bytes to zstd, whose output goes to the sink. Exceptions never
// cross libarchive's C frames: the callback keeps the first one and rethrows it afterwards.
struct BackupImage::Writer::Impl {
    BackupFileSink sink;
    ZSTD_CCtx* compressor = ZSTD_createCCtx();
    archive* tar = archive_write_new();
    std::string compressed;
    std::uint64_t contentBytes = 0;
    std::exception_ptr failure;
    HashingThread hasher;
    ReadBlock readBlock;

    Impl(const fs::path& destination, const std::optional<std::string>& password, ReadBlock read)
        : sink(destination, password), readBlock(std::move(read)) {
        if (!readBlock) readBlock = [](int fd, char* buffer, std::size_t length) { return ::read(fd, buffer, length); };
        if (!compressor || !tar) throw std::bad_alloc();
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 64u);
        ZSTD_CCtx_setParameter(compressor, ZSTD_c_compressionLevel, compressionLevel);
        ZSTD_CCtx_setParameter(compressor, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(compressor, ZSTD_c_nbWorkers, static_cast<int>(threads));
        compressed.resize(ZSTD_CStreamOutSize());
        archive_write_set_format_gnutar(tar);
        archive_write_set_bytes_per_block(tar, 0);  // hand every write straight on, no re-blocking
        if (archive_write_open(tar, this, nullptr, &Impl::onWrite, nullptr) != ARCHIVE_OK) check(ARCHIVE_FATAL);
    }

    ~Impl() {
        archive_write_free(tar);  // after a commit already closed; otherwise the result is dropped
        ZSTD_freeCCtx(compressor);
    }

    static la_ssize_t onWrite(archive*, void* context, const void* bytes, size_t length) {
        auto* self = static_cast<Impl*>(context);
        try {
            self->compress(std::string_view(static_cast<const char*>(bytes), length), ZSTD_e_continue);
            return static_cast<la_ssize_t>(length);
        } catch (...) {
            if (!self->failure) self->failure = std::current_exception();
            return -1;
        }
    }

    void compress(std::string_view bytes, ZSTD_EndDirective mode) {
        contentBytes += bytes.size();
        ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
        for (;;) {
            ZSTD_outBuffer out{compressed.data(), compressed.size(), 0};
            const size_t left = ZSTD_compressStream2(compressor, &out, &in, mode);
            if (ZSTD_isError(left))
                throw BackupImageError(BackupImageError::Kind::io,
                                       std::string("compression failed: ") + ZSTD_getErrorName(left));
            sink.write(std::string_view(compressed.data(), out.pos));
            const bool done = mode == ZSTD_e_continue ? in.pos == in.size : left == 0;
            if (done) return;
        }
    }

    void check(int status) {
        if (failure) std::rethrow_exception(failure);
        if (status < ARCHIVE_WARN) {
            const char* message = archive_error_string(tar);
            throw BackupImageError(BackupImageError::Kind::io,
                                   std::string("cannot write the backup stream: ") + (message ? message : "unknown"));
        }
    }

    void writeData(std::string_view bytes) {
        while (!bytes.empty()) {
            const la_ssize_t written = archive_write_data(tar, bytes.data(), bytes.size());
            check(written < 0 ? ARCHIVE_FATAL : ARCHIVE_OK);
            if (written <= 0) check(ARCHIVE_FATAL);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    // Fills `buffer` with `want` bytes of the file; the errno of the read that failed, ENODATA
    // for a file that ended early, or 0. `got` says how many arrived.
    int fill(int fd, char* buffer, std::size_t want, std::size_t& got) {
        got = 0;
        while (got < want) {
            const ssize_t read = readBlock(fd, buffer + got, want - got);
            if (read < 0 && errno == EINTR) continue;
            if (read < 0) return errno;
            if (read == 0) return ENODATA;
            got += static_cast<std::size_t>(read);
        }
        return 0;
    }

    void writeZeros(std::int64_t count) {
        const std::string zeros(static_cast<std::size_t>(std::min<std::int64_t>(count, 64 * 1024)), '\0');
        for (; count > 0; count -= static_cast<std::int64_t>(zeros.size()))
            writeData(std::string_view(zeros.data(), static_cast<std::size_t>(std::min<std::int64_t>(count, zeros.size()))));
    }
};

BackupImage::Writer::Writer(const fs::path& destination, const std::optional<std::string>& password,
                            ReadBlock readBlock)
    : impl_(std::make_unique<Impl>(destination, password, std::move(readBlock))) {}

BackupImage::Writer::~Writer() = default;

void BackupImage::Writer::addFolder(const std::string& path, std::uint32_t mode, std::int64_t modified) {
    const Entry entry = newEntry(path, true, 0, mode, modified);
    impl_->check(archive_write_header(impl_->tar, entry.get()));
}

void BackupImage::Writer::addData(const std::string& path, std::string_view bytes, std::int64_t modified) {
    const Entry entry = newEntry(path, false, static_cast<std::int64_t>(bytes.size()), 0600, modified);
    impl_->check(archive_write_header(impl_->tar, entry.get()));
    impl_->writeData(bytes);
}

BackupImage::Written BackupImage::Writer::addFile(const std::string& path, const fs::path& source,
                                                  const std::stop_token& stop) {
    // A link or a named pipe put in the file's place meanwhile is refused, never followed or
    // waited on.
    return addFile(path, RegularFile::open(source, RegularFile::Links::refuse), stop);
}

BackupImage::Written BackupImage::Writer::addFile(const std::string& path, const RegularFile& file,
                                                  const std::stop_token& stop) {
    const int fd = file.descriptor();
    const struct stat& info = file.status();
    auto fail = [&](int error) {
        throw fs::filesystem_error("cannot read", path, std::error_code(error, std::generic_category()));
    };

    // The first block is read before the entry begins, so that a file which fits in it (most
    // do) and cannot be read leaves nothing in the stream.
    bool begun = false;
    std::int64_t left = info.st_size;
    do {
        throwIfCancelled(stop);
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, HashingThread::bufferSize));
        char* buffer = impl_->hasher.acquire();
        std::size_t got = 0;
        if (const int error = impl_->fill(fd, buffer, want, got)) {
            if (begun) {
                // The stream must stay whole for the files after this one: the entry is completed
                // with zeros, and its digest, of bytes that are not the file's, is dropped. The
                // note after it takes the file's place in an unpack by hand.
                impl_->writeZeros(left);
                impl_->hasher.finish();
                addData(path, cutFileNote, info.st_mtim.tv_sec);
            }
            fail(error);
        }
        if (!begun) {
            const Entry entry = newEntry(path, false, info.st_size, info.st_mode, info.st_mtim.tv_sec);
            impl_->check(archive_write_header(impl_->tar, entry.get()));
            begun = true;
        }
        // Hashed on the hashing thread while the same bytes go into the stream here.
        impl_->hasher.submit(got);
        impl_->writeData(std::string_view(buffer, got));
        left -= static_cast<std::int64_t>(got);
    } while (left > 0);
    return {info.st_size, impl_->hasher.finish()};
}

void BackupImage::Writer::commit() {
    impl_->check(archive_write_close(impl_->tar));
    impl_->compress({}, ZSTD_e_end);
    impl_->sink.commit(impl_->contentBytes);
}

}  // namespace zelt

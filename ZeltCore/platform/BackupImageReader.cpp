/*
 * Reads a backup by pulling: `read` asks libarchive for the next tar entry, libarchive asks
 * `Stream::onRead` for bytes, and `Stream::fill` decompresses the blocks that BackupFileSource
 * yields. Each folder or regular file goes to a visitor, which may pull that entry's data while it
 * runs; `extract` is such a visitor and writes to disk. An exception inside the callback waits in
 * the Stream until `check` rethrows it. After the last entry the rest of the stream is drained.
 * The two header queries skip all this and need no password.
 */
#include "ZeltCore/platform/BackupImage.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/platform/BackupFileSource.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maximumPath = 4096;
constexpr std::size_t maximumComponent = 255;

[[noreturn]] void damaged(const std::string& what) {
    throw BackupImageError(BackupImageError::Kind::damaged, "the backup file is damaged (" + what + ")");
}

// Decrypted bytes in, decompressed bytes out; the tar reader pulls from here. As in the
// writer, exceptions are kept across libarchive's C frames and rethrown afterwards.
struct Stream {
    // Built before the decompressor, so a file or password that is refused throws while there is
    // no context to free yet.
    BackupFileSource source;
    ZSTD_DCtx* decompressor = ZSTD_createDCtx();
    std::string input;
    std::size_t inputAt = 0;
    std::string output = std::string(1u << 20, '\0');
    bool frameEnded = false;
    std::exception_ptr failure;
    std::stop_token stop;

    Stream(const fs::path& file, const std::optional<std::string>& password, std::stop_token stopToken)
        : source(file, password), stop(std::move(stopToken)) {
        if (!decompressor) throw std::bad_alloc();
    }
    ~Stream() { ZSTD_freeDCtx(decompressor); }

    // Returns how many bytes now stand at the start of `output`, or 0 at the end of the file. Each
    // call overwrites the previous bytes, so a block must be used before more is pulled.
    std::size_t fill() {
        for (;;) {
            throwIfCancelled(stop);
            ZSTD_inBuffer in{input.data(), input.size(), inputAt};
            ZSTD_outBuffer out{output.data(), output.size(), 0};
            const size_t result = ZSTD_decompressStream(decompressor, &out, &in);
            if (ZSTD_isError(result)) damaged(ZSTD_getErrorName(result));
            // Only a call that made progress may change this. Once a frame is complete, a call
            // without input returns the size hint for a next frame, not 0, and would make a whole
            // file look cut.
            if (in.pos > inputAt || out.pos > 0) frameEnded = result == 0;
            inputAt = in.pos;
            if (out.pos > 0) return out.pos;
            // A new block is fetched only when the old one is used up and the decompressor gave
            // nothing more; replacing `input` sooner would lose its unread rest.
            if (inputAt < input.size()) continue;
            if (!source.next(input)) {
                if (!frameEnded) damaged("it ends early");
                return 0;
            }
            inputAt = 0;
        }
    }

    static la_ssize_t onRead(archive*, void* context, const void** buffer) {
        auto* self = static_cast<Stream*>(context);
        try {
            *buffer = self->output.data();
            return static_cast<la_ssize_t>(self->fill());
        } catch (...) {
            // Kept so that Cancelled or a wrong chunk reaches the caller as itself; libarchive
            // sees just -1, its sign for a failed read.
            if (!self->failure) self->failure = std::current_exception();
            return -1;
        }
    }

    // Reads what follows the tar's end marker, so a cut or altered tail is noticed too.
    void drain() {
        // Called outside libarchive, so what `fill` throws goes straight to the caller. The tar
        // reader may stop before the checksum that the writer has zstd put at the frame's end;
        // reading on gets it verified.
        while (fill() > 0) {
        }
    }
};

struct ArchiveFree {
    void operator()(archive* tar) const { archive_read_free(tar); }
};

void check(Stream& stream, archive* tar, int status) {
    // Comes before the status, which would turn a cancellation into a damaged file. Warnings pass:
    // only codes below ARCHIVE_WARN count as failures.
    if (stream.failure) std::rethrow_exception(stream.failure);
    if (status < ARCHIVE_WARN) {
        const char* message = archive_error_string(tar);
        damaged(message ? message : "unreadable tar stream");
    }
}

// The entry's path without the one "/" that folders may end with; nothing when unsafe.
std::optional<std::string> entryPath(archive_entry* entry, bool folder) {
    const char* raw = archive_entry_pathname(entry);
    if (!raw) return std::nullopt;
    std::string path = raw;
    // "photos/" becomes "photos", while a lone "/" is kept and then refused as absolute. Just one
    // slash goes, so "photos//" still fails on its empty component.
    if (folder && path.size() > 1 && path.back() == '/') path.pop_back();
    if (!BackupImage::isSafePath(path)) return std::nullopt;
    return path;
}

}  // namespace

bool BackupImage::isSafePath(std::string_view path) {
    if (path.empty() || path.size() > maximumPath || path.front() == '/') return false;
    // A string_view can hold a NUL, but a C call would end the path there and so use another path
    // than the one checked.
    if (path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        // Walks from slash to slash: "a/../b" yields "a", then ".." and fails; "a/" yields "a",
        // then an empty component and fails too.
        const std::string_view component = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (component.empty() || component == "." || component == ".." || component.size() > maximumComponent)
            return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

void BackupImage::read(const fs::path& file, const std::optional<std::string>& password,
                       const std::function<void(const Item&, const ReadData&)>& visit, std::stop_token stop) {
    // Declared before `tar`, which holds a pointer to it and must be freed first. Its constructor
    // opens the file and proves the password, so those errors come before any visit.
    Stream stream(file, password, std::move(stop));
    const std::unique_ptr<archive, ArchiveFree> tar(archive_read_new());
    if (!tar) throw std::bad_alloc();
    // Tar alone and no compression filter, as the Stream has already undone the zstd layer.
    archive_read_support_format_tar(tar.get());
    check(stream, tar.get(), archive_read_open(tar.get(), &stream, nullptr, &Stream::onRead, nullptr));

    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(tar.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        check(stream, tar.get(), status);
        const auto type = archive_entry_filetype(entry);
        // Tested before the path, so a link with an unsafe name is passed over and does not end
        // the reading. The next header call skips the data of such an entry.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry)) continue;
        const bool folder = type == AE_IFDIR;
        const std::optional<std::string> path = entryPath(entry, folder);
        if (!path) damaged("an entry with an unsafe path");
        Item item;
        item.path = *path;
        item.isFolder = folder;
        item.size = folder ? 0 : archive_entry_size(entry);
        item.mode = static_cast<std::uint32_t>(archive_entry_perm(entry)) & 0777;
        item.modified = archive_entry_mtime(entry);
        // Borrows the reader and the current entry's position, so it must not be called after
        // `visit` returns. A visitor may leave it uncalled; libarchive then skips the data.
        const ReadData readData = [&](const std::function<void(std::string_view)>& consume) {
            for (;;) {
                const void* block = nullptr;
                size_t length = 0;
                la_int64_t offset = 0;
                const int result = archive_read_data_block(tar.get(), &block, &length, &offset);
                if (result == ARCHIVE_EOF) return;
                check(stream, tar.get(), result);
                consume(std::string_view(static_cast<const char*>(block), length));
            }
        };
        visit(item, readData);
    }
    stream.drain();
}

void BackupImage::extract(const fs::path& file, const std::optional<std::string>& password, const fs::path& target,
                          std::stop_token stop, const std::function<void(const Item&)>& arriving) {
    auto ioFailure = [](const fs::path& path, int error) {
        throw BackupImageError(BackupImageError::kindOf(error),
                               "Cannot write " + path.string() + ": " + std::strerror(error));
    };
    // The visitor runs in `read`'s own loop, not inside a libarchive callback, so it can throw
    // directly. Whatever was extracted before a throw stays in the target.
    read(
        file, password,
        [&](const Item& item, const ReadData& readData) {
            if (arriving) arriving(item);
            // Only folders and regular files are created and no link is ever made, so a
            // checked relative path cannot lead outside the target.
            const fs::path place = target / item.path;
            std::error_code error;
            if (item.isFolder) {
                fs::create_directories(place, error);
                if (error) ioFailure(place, error.value());
                return;
            }
            // A file's entry may come without one for its folder, so missing parents are made
            // here; folders that exist are no error.
            fs::create_directories(place.parent_path(), error);
            if (error) ioFailure(place.parent_path(), error.value());
            // At most what the entry had and what the user's umask lets any new file have,
            // readable and writable by the owner, never writable by everyone (`read` already
            // dropped the set-id and sticky bits).
            const mode_t mode = static_cast<mode_t>((item.mode & 0775) | 0600);
            const auto create = [&] {
                // O_EXCL makes an existing name fail with EEXIST, so no file or link already there
                // is opened and written through.
                return ::open(place.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            };
            int fd = create();
            // A later entry of the same name replaces the file an earlier one made here (the
            // note that stands in for a file cut by a failed read); what is no file stays.
            struct stat existing {};
            // lstat looks at the name itself, so a link does not count as a regular file. The
            // second attempt is exclusive again.
            if (fd < 0 && errno == EEXIST && ::lstat(place.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
                ::unlink(place.c_str()) == 0)
                fd = create();
            if (fd < 0) ioFailure(place, errno);
            // Closes the descriptor also when reading the entry or writing the file throws.
            struct Close {
                int fd;
                ~Close() { ::close(fd); }
            } closer{fd};
            readData([&](std::string_view block) {
                while (!block.empty()) {
                    const ssize_t written = ::write(fd, block.data(), block.size());
                    if (written < 0 && errno == EINTR) continue;
                    if (written < 0) ioFailure(place, errno);
                    // write may take less than it was given; the rest goes round again.
                    block.remove_prefix(static_cast<std::size_t>(written));
                }
            });
            // Set after the last write, which would otherwise move the modification time to now.
            // The access time is left alone.
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(item.modified), 0}};
            ::futimens(fd, times);
        },
        std::move(stop));
}

bool BackupImage::isEncrypted(const fs::path& file) {
    const std::optional<BackupImageHeader> header = BackupFileSource::readHeader(file);
    // False covers both an unencrypted backup and no backup at all; `contentBytes` tells the two
    // apart, being empty only for the latter.
    return header && header->encrypted;
}

std::optional<std::uint64_t> BackupImage::contentBytes(const fs::path& file) {
    const std::optional<BackupImageHeader> header = BackupFileSource::readHeader(file);
    if (!header) return std::nullopt;
    // The writer counts all it hands to the compressor, tar headers and padding included, so this
    // exceeds the sum of the file sizes.
    return header->contentBytes;
}

}  // namespace zelt

#include "ZeltCore/platform/ZipWriter.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/platform/LockedTemporary.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt {

namespace {

// The file the archive is written to, for libzip's writing commands. libzip would otherwise
// write a temporary of its own beside the target, under a name nothing of ours knows and open
// to everyone, which a killed run would leave behind.
struct ArchiveFile {
    int fd = -1;
    zip_error_t error{};
};

zip_int64_t failWith(ArchiveFile& file, int zipError) {
    zip_error_set(&file.error, zipError, errno);
    return -1;
}

zip_int64_t writeToArchive(ArchiveFile& file, const char* bytes, zip_uint64_t length) {
    zip_uint64_t left = length;
    while (left > 0) {
        const ssize_t written = ::write(file.fd, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return failWith(file, ZIP_ER_WRITE);
        bytes += written;
        left -= static_cast<zip_uint64_t>(written);
    }
    return static_cast<zip_int64_t>(length);
}

// A new, empty archive that is only ever written: it does not exist until committed.
zip_int64_t archiveFileCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    ArchiveFile& file = *static_cast<ArchiveFile*>(state);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
        zip_error_set(&file.error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_REMOVE:
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
        if (::ftruncate(file.fd, 0) != 0 || ::lseek(file.fd, 0, SEEK_SET) < 0) return failWith(file, ZIP_ER_WRITE);
        return 0;
    case ZIP_SOURCE_WRITE:
        return writeToArchive(file, static_cast<const char*>(data), length);
    case ZIP_SOURCE_SEEK_WRITE: {
        const auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &file.error);
        if (!seek) return -1;
        if (::lseek(file.fd, static_cast<off_t>(seek->offset), seek->whence) < 0) return failWith(file, ZIP_ER_SEEK);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t position = ::lseek(file.fd, 0, SEEK_CUR);
        return position < 0 ? failWith(file, ZIP_ER_TELL) : static_cast<zip_int64_t>(position);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        // A power loss after the rename must not leave a name for an archive still in memory.
        return ::fsync(file.fd) == 0 ? 0 : failWith(file, ZIP_ER_WRITE);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file.error, data, length);
    default:
        zip_error_set(&file.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// A file added to the archive, as it was when added: opened again through the checked open
// when libzip comes to it, read only when it is still that file, exactly `size` bytes, and
// closed when libzip is done with it, so an archive of many files holds one descriptor at a
// time.
struct AddedFile {
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    time_t modified = 0;
    std::optional<RegularFile> file;  // while libzip reads it
    std::int64_t offset = 0;
    zip_error_t error{};
    std::string* problem = nullptr;  // the words for a failure, which libzip's codes lack

    zip_int64_t fail(const std::string& why, int code) {
        file.reset();
        if (problem->empty()) *problem = "Could not read " + path.string() + ": " + why;
        zip_error_set(&error, ZIP_ER_READ, code);
        return -1;
    }
    zip_int64_t failed(int code) { return fail(std::generic_category().message(code), code); }
    zip_int64_t changed() { return fail("it changed while the archive was written", 0); }

    zip_int64_t open() {
        offset = 0;
        file.reset();
        try {
            file.emplace(RegularFile::open(path));
        } catch (const NotRegularFileError&) {
            return changed();  // something else took its name
        } catch (const std::filesystem::filesystem_error& error) {
            return failed(error.code().value());
        }
        const struct stat& now = file->status();
        if (now.st_dev != device || now.st_ino != inode || file->size() != size) return changed();
        return 0;
    }

    zip_int64_t read(char* into, zip_uint64_t length) {
        if (!file) return failed(EBADF);
        if (offset == size) {
            // Another program may have written on; what was added is no longer the file.
            struct stat now {};
            if (::fstat(file->descriptor(), &now) != 0) return failed(errno);
            return now.st_size == size ? 0 : changed();
        }
        const std::size_t want =
            static_cast<std::size_t>(std::min<zip_uint64_t>(length, static_cast<zip_uint64_t>(size - offset)));
        for (;;) {
            const ssize_t got = ::pread(file->descriptor(), into, want, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return failed(errno);
            if (got == 0) return changed();  // cut short
            offset += got;
            return got;
        }
    }
};

zip_int64_t addedFileCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    AddedFile& added = *static_cast<AddedFile*>(state);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &added.error);
        if (!stat) return -1;
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(added.size);
        stat->mtime = added.modified;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_OPEN:
        return added.open();
    case ZIP_SOURCE_READ:
        return added.read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
        added.file.reset();
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&added.error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&added.error);
        delete &added;
        return 0;
    default:
        zip_error_set(&added.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

void checkName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) {
        throw ZipError("Invalid name in the archive: " + std::string(name));
    }
    for (const std::string& part : text::split(name, "/")) {
        if (part == "..") throw ZipError("Invalid name in the archive: " + std::string(name));
    }
}

}  // namespace

struct ZipWriter::Impl {
    std::filesystem::path target;
    std::unique_ptr<LockedTemporary> temporary;
    ArchiveFile file;
    zip_t* archive = nullptr;
    std::list<std::string> buffers;  // the bytes of addBytes live until the archive is written
    std::string problem;             // why an added file failed the archive, in words

    [[noreturn]] void fail(const std::string& what) const {
        std::string message = what;
        if (archive) message += ": " + std::string(zip_strerror(archive));
        throw ZipError(message);
    }
};

ZipWriter::ZipWriter(const std::filesystem::path& target) : impl_(std::make_unique<Impl>()) {
    impl_->target = target;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // What killed runs left in this folder goes first; a run under way holds its lock.
    LockedTemporary::removeStale(folder, partialPrefix);
    try {
        impl_->temporary = std::make_unique<LockedTemporary>(folder, partialPrefix, LockedTemporary::Kind::file);
    } catch (const std::filesystem::filesystem_error& error) {
        throw ZipError("Could not create " + target.string() + ": " + error.code().message());
    }
    impl_->file.fd = impl_->temporary->fd();
    zip_error_init(&impl_->file.error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(archiveFileCommand, &impl_->file, &error);
    if (source) impl_->archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!impl_->archive) {
        if (source) zip_source_free(source);
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ZipError("Could not create " + target.string() + ": " + message);
    }
    zip_error_fini(&error);
}

ZipWriter::~ZipWriter() {
    if (impl_->archive) zip_discard(impl_->archive);
    zip_error_fini(&impl_->file.error);
    // The temporary, unless it was moved into place, goes with its object.
}

void ZipWriter::addFolder(std::string_view name) {
    checkName(name);
    if (zip_dir_add(impl_->archive, std::string(name).c_str(), ZIP_FL_ENC_UTF_8) < 0) impl_->fail("Could not add " + std::string(name));
}

void ZipWriter::addBytes(std::string_view name, std::string bytes) {
    checkName(name);
    const std::string& kept = impl_->buffers.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(impl_->archive, kept.data(), kept.size(), 0);
    if (!source) impl_->fail("Could not add " + std::string(name));
    const zip_int64_t index = zip_file_add(impl_->archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        impl_->fail("Could not add " + std::string(name));
    }
    zip_set_file_compression(impl_->archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

void ZipWriter::addFile(std::string_view name, const std::filesystem::path& file) {
    checkName(name);
    std::optional<RegularFile> opened;
    try {
        opened = RegularFile::open(file);
    } catch (const NotRegularFileError&) {
        throw ZipError("Could not read " + file.string() + ": it is not a regular file");
    } catch (const std::filesystem::filesystem_error& error) {
        throw ZipError("Could not read " + file.string() + ": " + error.code().message());
    }
    auto* added = new AddedFile{file, opened->status().st_dev, opened->status().st_ino, opened->size(),
                                opened->status().st_mtime};
    opened.reset();  // opened again when the archive is written
    added->problem = &impl_->problem;
    zip_error_init(&added->error);
    zip_source_t* source = zip_source_function(impl_->archive, addedFileCommand, added);
    if (!source) {
        zip_error_fini(&added->error);
        delete added;
        impl_->fail("Could not add " + std::string(name));
    }
    // From here on the source owns `added` and frees it with itself.
    const zip_int64_t index = zip_file_add(impl_->archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        impl_->fail("Could not add " + std::string(name));
    }
    zip_set_file_compression(impl_->archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

void ZipWriter::commit() {
    if (zip_close(impl_->archive) < 0) {
        if (!impl_->problem.empty()) throw ZipError(impl_->problem);
        impl_->fail("Could not write " + impl_->target.string());
    }
    impl_->archive = nullptr;
    std::error_code error;
    std::filesystem::rename(impl_->temporary->path(), impl_->target, error);
    if (error) throw ZipError("Could not write " + impl_->target.string() + ": " + error.message());
    impl_->temporary->disown();
}

}  // namespace zelt

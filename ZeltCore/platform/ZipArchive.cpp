/*
 * Opens a zip archive through libzip, lists its entries once and decompresses them on demand. The
 * constructor hands libzip a checked descriptor and fills the entry list; lookups by name go to
 * libzip, not to that list. Both forms of read share one loop: the bounded one gives the streaming
 * one a callback that collects the pieces and ends it at the limit.
 */
#include "ZeltCore/platform/ZipArchive.hpp"

#include <zip.h>

#include <array>
#include <cerrno>
#include <string>

#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {

struct ZipArchive::Impl {
    zip_t* archive = nullptr;
    std::string label;  // the archive's file name, for messages

    ~Impl() {
        // Discarding, unlike zip_close, frees the archive without trying to write anything back to
        // the file.
        if (archive) zip_discard(archive);
    }
};

namespace {

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Words for a failure that left no zip_t to ask. The text belongs to the error object, so it is
// copied before zip_error_fini.
std::string openFailure(int code, int systemError = 0) {
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, code, systemError);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return message;
}

// The archive's file, opened as RegularFile opens it: a named pipe is refused, never waited on.
RegularFile openArchive(const std::filesystem::path& file, const std::string& label) {
    try {
        return RegularFile::open(file);
    } catch (const NotRegularFileError&) {
        throw ZipError("Cannot open zip archive " + label + ": not a regular file");
    } catch (const std::filesystem::filesystem_error& error) {
        const int code = error.code().value();
        throw ZipError("Cannot open zip archive " + label + ": " +
                       (code == ENOENT ? openFailure(ZIP_ER_NOENT) : openFailure(ZIP_ER_OPEN, code)));
    }
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& file) : impl_(std::make_unique<Impl>()) {
    impl_->label = file.filename().string();
    RegularFile opened = openArchive(file, impl_->label);
    int code = 0;
    // The archive takes the descriptor over once it is open; until then it stays ours.
    impl_->archive = zip_fdopen(opened.descriptor(), 0, &code);
    if (!impl_->archive) throw ZipError("Cannot open zip archive " + impl_->label + ": " + openFailure(code));
    opened.release();

    const zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry skipped here makes the list shorter than libzip's, so a position in entries_ is
        // no libzip index.
        if (zip_stat_index(impl_->archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        if (!(stat.valid & ZIP_STAT_NAME) || !stat.name) continue;
        Entry entry;
        entry.name = stat.name;
        // A size of 0 may also mean that libzip knows none.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        entries_.push_back(std::move(entry));
    }
}

// Defaulted here, where Impl is complete. A moved-from archive has no Impl: contains and read must
// not be called on it.
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

bool ZipArchive::contains(std::string_view name) const {
    return zip_name_locate(impl_->archive, std::string(name).c_str(), 0) >= 0;
}

void ZipArchive::read(std::string_view name, const std::function<bool(std::string_view)>& consume) const {
    const std::string entryName(name);
    const zip_int64_t index = zip_name_locate(impl_->archive, entryName.c_str(), 0);
    if (index < 0) throw ZipError("No entry " + entryName + " in " + impl_->label);
    std::unique_ptr<zip_file_t, ZipFileClose> file(
        zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        throw ZipError("Cannot read " + entryName + " in " + impl_->label + ": " + zip_strerror(impl_->archive));
    }
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            throw ZipError("Cannot read " + entryName + " in " + impl_->label + ": " +
                           zip_file_strerror(file.get()));
        }
        // The end of the entry; an empty one gets here without consume ever being called.
        if (got == 0) return;
        // The piece points into the buffer that the next round overwrites, so consume must copy
        // what it keeps.
        if (!consume(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return;
    }
}

std::string ZipArchive::read(std::string_view name, std::uint64_t maxBytes) const {
    std::string bytes;
    bool tooLarge = false;
    read(name, [&](std::string_view piece) {
        // Compared with the room left, which cannot wrap because bytes never outgrows maxBytes.
        // With a limit of 100000, a first piece of 65536 leaves 34464, and a second of 40000 stops
        // the reading.
        if (piece.size() > maxBytes - bytes.size()) {
            tooLarge = true;
            return false;
        }
        bytes.append(piece);
        return true;
    });
    // Stopping early is a normal return from the streaming read, so only the flag tells it from a
    // whole entry.
    if (tooLarge) throw ZipError(std::string(name) + " in " + impl_->label + " is too large");
    return bytes;
}

}  // namespace zelt

#include "ZeltCore/library/UnreadableWords.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <unistd.h>

#include "ZeltCore/library/FileHashing.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt::unreadable {

std::string reasonFor(const std::error_code& error) {
    if (error.category() != std::generic_category() && error.category() != std::system_category())
        return "it could not be read";
    switch (error.value()) {
    // What another account or a stricter mode keeps from this user: a file left by "sudo", or
    // unpacked from an archive with its owner's modes.
    case EACCES:
    case EPERM:
        return std::string(permissionDenied);
    // A failing disk, a scratched disc, a stick pulled out.
    case EIO:
    case ENXIO:
    case ENODEV:
        return std::string(diskReadError);
    // A network share that went away or stopped answering.
    case ESTALE:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
        return std::string(shareDidNotAnswer);
    // Removed or renamed between the listing and the read.
    case ENOENT:
    case ENOTDIR:
        return "it is no longer there";
    // Another program rewrote it in place while it was read.
    case ENODATA:
        return "it became shorter while it was read";
    case ENAMETOOLONG:
        return "its name is too long to open";
    case ENOMEM:
    case ENOBUFS:
        return "the system had no memory left to read it";
    case EMFILE:
    case ENFILE:
        return "too many files were open to read it";
    default:
        return "it could not be read (system error " + numbers::integer(error.value()) + ")";
    }
}

std::string notAFile(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
    case file_type::fifo:
        return "a named pipe, not a file";
    case file_type::socket:
        return "a socket, not a file";
    case file_type::block:
    case file_type::character:
        return "a device, not a file";
    case file_type::directory:
        return "a folder, not a file";
    default:
        return std::string(notARegularFile);
    }
}

std::optional<std::string> whyUnreadable(const std::filesystem::path& file, std::uintmax_t bytes) {
    try {
        const RegularFile opened = RegularFile::open(file);
        if (bytes == 0) return std::nullopt;
        const std::unique_ptr<char[]> buffer(new char[hashing::chunkSize]);
        for (std::uintmax_t left = bytes; left > 0;) {
            const ssize_t got = ::read(opened.descriptor(), buffer.get(), hashing::chunkSize);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return reasonFor({errno, std::generic_category()});
            if (got == 0) break;
            left -= std::min(left, static_cast<std::uintmax_t>(got));
        }
        return std::nullopt;
    } catch (const NotRegularFileError&) {
        std::error_code ignored;
        return notAFile(std::filesystem::status(file, ignored).type());
    } catch (const std::filesystem::filesystem_error& error) {
        return reasonFor(error.code());
    }
}

std::string fileLine(std::string_view path, std::string_view reason) {
    return std::string(path) + ": " + std::string(reason);
}

std::string folderLine(std::string_view path, std::string_view reason, bool partly) {
    return std::string(path) + "/: " + std::string(reason) +
           (partly ? " (some of what it holds could not be listed)" : " (nothing in it could be listed)");
}

}  // namespace zelt::unreadable

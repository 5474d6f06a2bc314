#include "ZeltCore/util/ReadFailureReason.hpp"

#include <cerrno>

namespace zelt {

std::string readFailureReason(const std::error_code& error) {
    if (error.category() != std::generic_category() && error.category() != std::system_category())
        return "it could not be read";
    switch (error.value()) {
    // What another account or a stricter mode keeps from this user: a file left by "sudo", or
    // unpacked from an archive with its owner's modes.
    case EACCES:
    case EPERM:
        return "permission denied";
    // Moved, renamed or deleted since it was found.
    case ENOENT:
    case ENOTDIR:
        return "it is no longer there";
    // A failing disk, a scratched disc, a stick pulled out.
    case EIO:
    case ENXIO:
    case ENODEV:
        return "the disk reported a read error";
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
        return "the network share did not answer";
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
        return "it could not be read (system error " + std::to_string(error.value()) + ")";
    }
}

}  // namespace zelt

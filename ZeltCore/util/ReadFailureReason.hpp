#pragma once

#include <string>
#include <system_error>

namespace zelt {

// Why a file or folder of the user's could not be opened, listed or read, from the system's
// error, in words a person can act on: "permission denied", "the disk reported a read error".
// Never the system's own message ("filesystem error: cannot open: …").
std::string readFailureReason(const std::error_code& error);

}  // namespace zelt

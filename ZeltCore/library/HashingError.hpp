#pragma once

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A failure of the scan's hashing itself rather than of one file (the system's SHA-256 is not
// available); it ends the scan. A file that cannot be read is no such failure.
class HashingError final : public Error {
public:
    using Error::Error;
};

}  // namespace zelt

#pragma once

#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zeltara {

// The library could not be read for an operation that only reads it (an unattended command, a
// backup); what() says why in words, without SQL, which goes to the log.
class UnreadableLibrary final : public zelt::Error {
public:
    using zelt::Error::Error;
    // `damagedDatabase`: the database is damaged or no database (DatabaseError::damaged), or
    // nothing here can check it (a journal only a writing open plays back, on a read-only
    // drive): either way a backup takes its files as they are.
    UnreadableLibrary(const std::string& what, bool damagedDatabase)
        : zelt::Error(what), damagedDatabase_(damagedDatabase) {}

    bool damagedDatabase() const { return damagedDatabase_; }

private:
    bool damagedDatabase_ = false;
};

}  // namespace zeltara

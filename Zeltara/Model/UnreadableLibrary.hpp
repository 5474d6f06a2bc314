#pragma once

#include "ZeltCore/util/Error.hpp"

namespace zeltara {

// The library could not be read for an operation that only reads it (an unattended command, a
// backup); what() says why in words, without SQL, which goes to the log.
class UnreadableLibrary final : public zelt::Error {
public:
    using zelt::Error::Error;
};

}  // namespace zeltara

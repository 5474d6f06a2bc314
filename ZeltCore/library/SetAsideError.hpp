#pragma once

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// Setting a damaged database aside failed (DamagedDatabase); what() says why in words and
// names the folder, the system's message goes to the log.
class SetAsideError final : public Error {
public:
    using Error::Error;
};

}  // namespace zelt

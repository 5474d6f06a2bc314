#pragma once

#include "ZeltCore/util/Error.hpp"

namespace zelt::MailImport {

// The mail import's state file is there but cannot be read, or does not decode, where an
// import or a change of the state needs it: its rules and the messages imported before are
// unknown. The message, in our words, names the file and says why.
class StateError final : public Error {
public:
    using Error::Error;
};

}  // namespace zelt::MailImport

#pragma once

#include <stdexcept>

namespace zelt {

// The base of every error type the core throws: its text is the message the user sees.
// A Stop is not an error and does not derive from this (see Cancelled).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zelt

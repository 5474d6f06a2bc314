#pragma once

#include <stdexcept>
#include <stop_token>

namespace zelt {

// Thrown when the user's Stop (a requested std::stop_token) ends an operation.
class Cancelled final : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("Cancelled") {}
};

inline void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested()) throw Cancelled();
}

}  // namespace zelt

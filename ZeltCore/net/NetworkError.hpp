#pragma once

#include "ZeltCore/util/Error.hpp"
#include <stdexcept>
#include <string>

namespace zelt {

// A failure of the HTTP transport itself (no answer, or an answer cut off).
class NetworkError final : public Error {
public:
    // `unreachable`: no connection could be made to the host (refused, or its name unknown).
    enum class Kind { timedOut, connectionLost, notConnected, unreachable, other };

    NetworkError(Kind kind, const std::string& description) : Error(description), kind_(kind) {}

    Kind kind() const { return kind_; }
    // Time-outs, dropped connections and an absent network may pass; another attempt is worth it.
    bool isTransient() const { return kind_ != Kind::other && kind_ != Kind::unreachable; }

private:
    Kind kind_;
};

}  // namespace zelt

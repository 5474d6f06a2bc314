#pragma once

#include "ZeltCore/util/Error.hpp"
#include <stdexcept>
#include <string>

namespace zelt {

// A failure of the HTTP transport itself (no answer, or an answer cut off).
class NetworkError final : public Error {
public:
    enum class Kind { timedOut, connectionLost, notConnected, other };

    NetworkError(Kind kind, const std::string& description) : Error(description), kind_(kind) {}

    Kind kind() const { return kind_; }
    // Time-outs, dropped connections and an absent network may pass; another attempt is worth it.
    bool isTransient() const { return kind_ != Kind::other; }

private:
    Kind kind_;
};

}  // namespace zelt

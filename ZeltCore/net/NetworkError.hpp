#pragma once

#include "ZeltCore/util/Error.hpp"
#include <stdexcept>
#include <string>
#include <utility>

namespace zelt {

// A failure of the transport itself: no answer, an answer cut off or not HTTP, or a secure
// connection that could not be made. what() is in our words; the library's own description
// (libcurl's, OpenSSL's, Asio's) is kept apart in libraryText(), for the log only.
class NetworkError final : public Error {
public:
    enum class Kind {
        timedOut,
        connectionLost,  // dropped or reset, the TLS handshake included
        notConnected,    // the network itself is down
        unreachable,     // no connection could be made to the host (refused, or its name unknown)
        insecure,        // the certificate or the TLS protocol failed; reason() says which
        notHTTP,         // the server answered with something that is not HTTP
        other,
    };

    NetworkError(Kind kind, const std::string& description, std::string libraryText = {})
        : Error(description), kind_(kind), libraryText_(std::move(libraryText)) {}

    // A secure connection that could not be made; `reason` in a few words of ours, to follow a
    // sentence that names the server ("the server's certificate has expired").
    static NetworkError insecure(std::string reason, std::string libraryText) {
        NetworkError error(Kind::insecure, "A secure connection to the server could not be made: " + reason,
                           std::move(libraryText));
        error.reason_ = std::move(reason);
        return error;
    }

    Kind kind() const { return kind_; }
    // Why a secure connection failed (`insecure` only; empty otherwise).
    const std::string& reason() const { return reason_; }
    // The library's own words, empty when there are none.
    const std::string& libraryText() const { return libraryText_; }
    // Time-outs, dropped connections and an absent network may pass; another attempt is worth it.
    bool isTransient() const {
        return kind_ == Kind::timedOut || kind_ == Kind::connectionLost || kind_ == Kind::notConnected;
    }

private:
    Kind kind_;
    std::string libraryText_;
    std::string reason_;
};

}  // namespace zelt

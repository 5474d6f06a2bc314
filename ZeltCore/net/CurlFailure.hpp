#pragma once

#include "ZeltCore/net/NetworkError.hpp"

#include <string>

namespace zelt {

// What libcurl knew when a transfer failed.
struct CurlFailure {
    int code = 0;            // the CURLcode
    std::string message;     // its error buffer, else its text for the code
    long osError = 0;        // CURLINFO_OS_ERRNO
    long verifyResult = 0;   // CURLINFO_SSL_VERIFYRESULT
    bool connected = false;  // a connection to the server had been made

    bool operator==(const CurlFailure&) const = default;
};

// The failure as a NetworkError in our words, libcurl's message kept as its library text. A
// reset or an end of the connection during the TLS handshake is a lost connection like any
// other; a refused certificate, a server that does not speak TLS and an answer that is not
// HTTP each say so.
NetworkError curlFailure(const CurlFailure& failure);

}  // namespace zelt

#include "ZeltCore/net/CurlFailure.hpp"

#include "ZeltCore/net/TransportFailure.hpp"

#include <curl/curl.h>

#include <charconv>
#include <string_view>

namespace zelt {

namespace {

// OpenSSL's packed error code that libcurl writes into its message ("…: error:0A00010B:SSL
// routines::wrong version number"); 0 when there is none.
unsigned long packedOpenSSLError(std::string_view message) {
    constexpr std::string_view marker = "error:";
    for (std::size_t at = message.find(marker); at != std::string_view::npos; at = message.find(marker, at + 1)) {
        const std::string_view digits = message.substr(at + marker.size(), 9);
        if (digits.size() != 9 || digits[8] != ':') continue;
        unsigned long packed = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + 8, packed, 16);
        if (error == std::errc() && end == digits.data() + 8) return packed;
    }
    return 0;
}

}  // namespace

NetworkError curlFailure(const CurlFailure& failure) {
    using Kind = NetworkError::Kind;
    const std::string& text = failure.message;
    const auto dropped = transport::socketErrorKind(static_cast<int>(failure.osError));
    switch (failure.code) {
    case CURLE_OPERATION_TIMEDOUT:
        return transport::failure(Kind::timedOut, text);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return transport::failure(dropped.value_or(Kind::connectionLost), text);
    case CURLE_COULDNT_CONNECT:
        return transport::failure(dropped == Kind::notConnected ? Kind::notConnected : Kind::unreachable, text);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return transport::failure(Kind::unreachable, text);
    case CURLE_SSL_CONNECT_ERROR:
        // A reset while the handshake runs is told by the system, not by OpenSSL.
        if (dropped) return transport::failure(*dropped, text);
        return transport::handshakeFailed(packedOpenSSLError(text), failure.verifyResult, text);
    case CURLE_PEER_FAILED_VERIFICATION:
        return transport::certificateRefused(failure.verifyResult, text);
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return NetworkError::insecure("the server's certificate is not trusted", text);
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
        return NetworkError::insecure("this computer's list of trusted certificates could not be read", text);
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CLIENTCERT:
        return NetworkError::insecure("TLS could not be set up on this computer", text);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
        // Once connected, these say that the answer was not HTTP (HTTP/0.9 is refused too);
        // before, that the address is not one that can be asked.
        return transport::failure(failure.connected ? Kind::notHTTP : Kind::other, text);
    default:
        return transport::failure(Kind::other, text);
    }
}

}  // namespace zelt

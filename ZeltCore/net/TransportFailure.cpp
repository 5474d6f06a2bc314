/*
 * Turns errno values, OpenSSL verify results and packed OpenSSL errors into NetworkErrors. A
 * failed handshake is sorted first by the OpenSSL library that raised the error and then by its
 * reason, and is passed on to the errno table or the certificate table where one of those knows
 * more. The choice of kind matters to callers, since NetworkError treats a lost connection as
 * transient and an insecure one as lasting.
 */
#include "ZeltCore/net/TransportFailure.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>

namespace zelt::transport {

std::optional<NetworkError::Kind> socketErrorKind(int osError) {
    switch (osError) {
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    // A time-out reported by the socket itself counts as a lost connection; the kind timedOut does
    // not come from this table.
    case ETIMEDOUT:
    case EHOSTUNREACH:
        return NetworkError::Kind::connectionLost;
    case ENETUNREACH:
    case ENETDOWN:
        return NetworkError::Kind::notConnected;
    default:
        return std::nullopt;
    }
}

NetworkError failure(NetworkError::Kind kind, std::string libraryText) {
    const char* description = "The request failed";
    switch (kind) {
    case NetworkError::Kind::timedOut: description = "The server did not answer in time"; break;
    case NetworkError::Kind::connectionLost: description = "The connection to the server was lost"; break;
    case NetworkError::Kind::notConnected: description = "There is no network connection"; break;
    case NetworkError::Kind::unreachable: description = "The server could not be reached"; break;
    // Only a general reason can be given here, because the kind alone does not tell what failed.
    // It goes through NetworkError::insecure so that reason() is filled in.
    case NetworkError::Kind::insecure: return NetworkError::insecure("the secure handshake failed", std::move(libraryText));
    case NetworkError::Kind::notHTTP: description = "The server answered with something that is not HTTP"; break;
    case NetworkError::Kind::other: break;
    }
    return {kind, description, std::move(libraryText)};
}

NetworkError certificateRefused(long verifyResult, std::string libraryText) {
    const char* reason = "the server's certificate is not trusted";
    switch (verifyResult) {
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        reason = "the certificate is for another host";
        break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        reason = "the server's certificate has expired";
        break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        reason = "the server's certificate is not valid yet";
        break;
    case X509_V_ERR_CERT_REVOKED:
        reason = "the server's certificate has been revoked";
        break;
    default:
        break;  // self-signed, an unknown issuer, a chain that does not check out: all not trusted
    }
    return NetworkError::insecure(reason, std::move(libraryText));
}

NetworkError handshakeFailed(unsigned long packed, long verifyResult, std::string libraryText) {
    // Without an error of its own, OpenSSL saw the connection end.
    if (packed == 0) return failure(NetworkError::Kind::connectionLost, std::move(libraryText));
    if (ERR_GET_LIB(packed) == ERR_LIB_SYS) {
        // For a system error the reason is the errno value. One that socketErrorKind does not list
        // still broke off the handshake, so it counts as a lost connection.
        const auto kind = socketErrorKind(ERR_GET_REASON(packed));
        return failure(kind.value_or(NetworkError::Kind::connectionLost), std::move(libraryText));
    }
    // Reason numbers are particular to each OpenSSL library, so the SSL_R_ cases below may only be
    // compared with an error from ERR_LIB_SSL.
    if (ERR_GET_LIB(packed) != ERR_LIB_SSL) return failure(NetworkError::Kind::insecure, std::move(libraryText));
    const char* reason = "the secure handshake failed";
    switch (ERR_GET_REASON(packed)) {
    case SSL_R_UNEXPECTED_EOF_WHILE_READING:
        // The peer hung up in mid-handshake, which isTransient() lets a caller try again; as
        // insecure it would count as final.
        return failure(NetworkError::Kind::connectionLost, std::move(libraryText));
    case SSL_R_CERTIFICATE_VERIFY_FAILED:
        return certificateRefused(verifyResult, std::move(libraryText));
    // What came back was not a TLS record: a plain HTTP server, or no web server at all.
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_RECORD_LENGTH_MISMATCH:
    case SSL_R_UNKNOWN_PROTOCOL:
    case SSL_R_HTTP_REQUEST:
    case SSL_R_HTTPS_PROXY_REQUEST:
        reason = "the server did not answer in TLS";
        break;
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_NO_PROTOCOLS_AVAILABLE:
    case SSL_R_VERSION_TOO_LOW:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    // A server that speaks only TLS 1.0 or 1.1 signs its handshake with a digest OpenSSL no
    // longer accepts: what it lacks is a newer version.
    case SSL_R_LEGACY_SIGALG_DISALLOWED_OR_UNSUPPORTED:
        reason = "the server and Zelt have no common TLS version";
        break;
    case SSL_R_NO_CIPHERS_AVAILABLE:
    case SSL_R_NO_SHARED_CIPHER:
    case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
    case SSL_R_TLSV1_ALERT_INSUFFICIENT_SECURITY:
        reason = "the server offers no TLS version or cipher that Zelt accepts";
        break;
    // OpenSSL numbers a received alert as SSL_AD_REASON_OFFSET (1000) plus the alert's code. Alert
    // 42 arrives as 1042 and is caught here, while alert 40, as 1040, is the handshake failure
    // already handled above. Smaller numbers are OpenSSL's own complaints and keep the general
    // reason.
    default:
        // Any other alert the server sent.
        if (ERR_GET_REASON(packed) >= SSL_AD_REASON_OFFSET) reason = "the server refused the secure connection";
        break;
    }
    return NetworkError::insecure(reason, std::move(libraryText));
}

}  // namespace zelt::transport

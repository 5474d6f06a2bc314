#pragma once

// The failures that libcurl and the websocket client share, sorted into NetworkError's kinds
// and told in our words: a dropped socket, a refused certificate, a TLS handshake that failed.
// The library's own text goes along as the error's libraryText.

#include "ZeltCore/net/NetworkError.hpp"

#include <optional>
#include <string>

namespace zelt::transport {

// A failure of `kind` in words that name no service ("The connection to the server was lost");
// `insecure` is made by the functions below, which know its reason.
NetworkError failure(NetworkError::Kind kind, std::string libraryText);

// The kind of a failure the system reported with `osError` (errno): a reset, a broken pipe or
// an abort is a lost connection, a network that is down is no network; none for the others.
std::optional<NetworkError::Kind> socketErrorKind(int osError);

// The peer's certificate was refused; `verifyResult` is OpenSSL's (X509_V_ERR_…). A refusal
// whose result names no fault of the certificate (ok, unspecified) came from the check of the
// host's name.
NetworkError certificateRefused(long verifyResult, std::string libraryText);

// The TLS handshake ended with OpenSSL's error `packed` (ERR_get_error's form; 0 when OpenSSL
// gave none): the peer that went away in mid-handshake lost the connection; a refused
// certificate is told by certificateRefused with `verifyResult`; the rest is a secure
// connection that could not be made, for the reason the error names.
NetworkError handshakeFailed(unsigned long packed, long verifyResult, std::string libraryText);

}  // namespace zelt::transport

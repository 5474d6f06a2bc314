// How libcurl's failures are sorted and told, for those a local server cannot stage: a
// certificate that fails a check other than trust needs one that the system trusts, and the
// system's list of trusted certificates is not the test's to remove.

#include "ZeltCore/net/CurlFailure.hpp"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zelt {
namespace {

// Each case builds a CurlFailure by hand, so no connection is made. The curl code alone does not
// settle the result: CURLE_SSL_CONNECT_ERROR leads to connectionLost, notConnected or insecure,
// depending on the details that come with it.
TEST(CurlFailure, TellsWhatFailedInOurWordsAndKeepsLibcurlsForTheLog) {
    using Kind = NetworkError::Kind;
    // Every case of kind insecure starts with this text and adds its own reason; the other kinds
    // must not mention a secure connection.
    const std::string secure = "A secure connection to the server could not be made: ";
    const std::string lost = "The connection to the server was lost";
    struct Case {
        const char* name;
        // The rows fill this by position: curl code, libcurl's text, system error number,
        // certificate verification result and a flag. A change in the order of its members must be
        // followed in every row.
        CurlFailure failure;
        Kind kind;
        std::string description;
    };
    // Three different OpenSSL texts (a protocol version alert, a disallowed legacy signature
    // algorithm, an unsupported protocol) share one description, while the general handshake
    // failure alert gets a wider one that also names the cipher. An unexpected end of file in the
    // handshake counts as a lost connection, not as an insecure server. Only the unreachable
    // network carries a system error number, and it is told as a missing network although the curl
    // code is that of a failed handshake.
    const std::vector<Case> cases = {
        {"a certificate for another host",
         {CURLE_PEER_FAILED_VERIFICATION, "SSL: no alternative certificate subject name matches target host name 'a.test'",
          0, X509_V_ERR_UNSPECIFIED, true},
         Kind::insecure, secure + "the certificate is for another host"},
        {"an expired certificate",
         {CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: certificate has expired", 0,
          X509_V_ERR_CERT_HAS_EXPIRED, true},
         Kind::insecure, secure + "the server's certificate has expired"},
        {"no list of trusted certificates",
         {CURLE_SSL_CACERT_BADFILE, "error setting certificate file: /etc/ssl/certs/ca-certificates.crt", 0, 0, false},
         Kind::insecure, secure + "this computer's list of trusted certificates could not be read"},
        {"OpenSSL's end of file in the handshake",
         {CURLE_SSL_CONNECT_ERROR, "OpenSSL/3.0.19: error:0A000126:SSL routines::unexpected eof while reading", 0, 1,
          true},
         Kind::connectionLost, lost},
        {"the network gone in the handshake",
         {CURLE_SSL_CONNECT_ERROR, "Send failure: Network is unreachable", ENETUNREACH, 1, true}, Kind::notConnected,
         "There is no network connection"},
        {"a TLS version the server refuses",
         {CURLE_SSL_CONNECT_ERROR, "OpenSSL/3.0.19: error:0A00042E:SSL routines::tlsv1 alert protocol version", 0, 1,
          true},
         Kind::insecure, secure + "the server and Zelt have no common TLS version"},
        // What libcurl says of a server that speaks only TLS 1.0, whose certificate it trusts.
        {"a server that speaks only TLS 1.0",
         {CURLE_SSL_CONNECT_ERROR,
          "OpenSSL/3.0.19: error:0A00014D:SSL routines::legacy sigalg disallowed or unsupported", 0, 0, true},
         Kind::insecure, secure + "the server and Zelt have no common TLS version"},
        {"a TLS version Zelt does not offer",
         {CURLE_SSL_CONNECT_ERROR, "OpenSSL/3.0.19: error:0A000102:SSL routines::unsupported protocol", 0, 0, true},
         Kind::insecure, secure + "the server and Zelt have no common TLS version"},
        {"no cipher in common",
         {CURLE_SSL_CONNECT_ERROR, "OpenSSL/3.0.19: error:0A000410:SSL routines::sslv3 alert handshake failure", 0, 0,
          true},
         Kind::insecure, secure + "the server offers no TLS version or cipher that Zelt accepts"},
        {"an address that is neither http nor https",
         {CURLE_UNSUPPORTED_PROTOCOL, "Protocol \"ftp\" not supported or disabled in libcurl", 0, 0, false}, Kind::other,
         "The request failed"},
    };
    for (const Case& c : cases) {
        // The checks below do not name their case, so the trace adds it to the message of
        // whichever fails.
        SCOPED_TRACE(c.name);
        const NetworkError error = curlFailure(c.failure);
        EXPECT_EQ(error.kind(), c.kind);
        // The expected side is a std::string, so the characters are compared and not two pointers.
        EXPECT_EQ(error.what(), c.description);
        // libcurl's text must survive unchanged, with details the description leaves out, such as
        // the host name 'a.test' in the first case.
        EXPECT_EQ(error.libraryText(), c.failure.message);
    }
}

}  // namespace
}  // namespace zelt

#pragma once

#include "tests/support/TempDir.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace zelt::test {

// An HTTPS server on 127.0.0.1 at a free port with a self-signed certificate made when it
// starts, for the host and the time the test asks. It answers every request with 200 and "{}".
// Nothing trusts its certificate unless a test points a client at certificateFile().
//
//   SelfSignedServer expired({.validFrom = -48h, .validUntil = -24h});
//   SelfSignedServer old({}, SelfSignedServer::Speaks::onlyTLS10);
//
// Threads: the server listens on a thread of its own, which shares nothing with the test but
// the certificate files, written before it starts.
class SelfSignedServer final {
public:
    struct Certificate {
        std::string host = "127.0.0.1";  // an IP address or a DNS name
        std::chrono::hours validFrom{-24};  // from now
        std::chrono::hours validUntil{24};
    };

    // The TLS versions the server accepts: those OpenSSL offers today, or TLS 1.0 alone (with
    // the old ciphers it needs), as an old appliance does.
    enum class Speaks { currentTLS, onlyTLS10 };

    SelfSignedServer();  // for 127.0.0.1, valid now
    explicit SelfSignedServer(Certificate certificate, Speaks speaks = Speaks::currentTLS);
    ~SelfSignedServer();
    SelfSignedServer(const SelfSignedServer&) = delete;
    SelfSignedServer& operator=(const SelfSignedServer&) = delete;

    // "https://127.0.0.1:<port>"
    std::string baseURL() const;
    // The certificate as a PEM file.
    std::filesystem::path certificateFile() const { return folder_ / "certificate.pem"; }

private:
    struct Server;
    TempDir folder_;
    std::unique_ptr<Server> server_;
    std::thread listener_;
    int port_ = 0;
};

}  // namespace zelt::test

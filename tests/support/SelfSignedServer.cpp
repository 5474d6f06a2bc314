#include "tests/support/SelfSignedServer.hpp"

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstdio>
#include <stdexcept>

namespace zelt::test {

namespace {

// Holds one OpenSSL object and releases it at the end of the scope, also when a later step throws.
// A null from the making call throws here, so `value` is not null afterwards; copying is off
// because two owners would release twice.
template <class Value, void (*release)(Value*)>
struct Owned {
    Value* value;
    explicit Owned(Value* made) : value(made) {
        if (!value) throw std::runtime_error("the test certificate could not be made");
    }
    ~Owned() { release(value); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

void need(bool done) {
    if (!done) throw std::runtime_error("the test certificate could not be made");
}

void addExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    // X509_add_ext adds a copy, so `extension` still releases its own object; -1 appends at the
    // end.
    need(X509_add_ext(certificate, extension.value, -1) == 1);
}

// A P-256 key and a certificate signed with it, written as PEM files.
void writeCertificate(const SelfSignedServer::Certificate& wanted, const std::filesystem::path& certificateFile,
                      const std::filesystem::path& keyFile) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    Owned<X509, X509_free> certificate(X509_new());
    X509* made = certificate.value;
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    need(X509_set_version(made, 2) == 1);
    need(ASN1_INTEGER_set(X509_get_serialNumber(made), 1) == 1);
    // Both times are offsets in seconds from now, so a negative one lies in the past and can make
    // an expired certificate.
    need(X509_gmtime_adj(X509_getm_notBefore(made), std::chrono::seconds(wanted.validFrom).count()) != nullptr);
    need(X509_gmtime_adj(X509_getm_notAfter(made), std::chrono::seconds(wanted.validUntil).count()) != nullptr);
    need(X509_set_pubkey(made, key.value) == 1);
    // This pointer belongs to the certificate: the entry added through it changes the subject in
    // place, and it must not be freed.
    X509_NAME* name = X509_get_subject_name(made);
    need(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char*>(wanted.host.c_str()), -1, -1, 0) == 1);
    need(X509_set_issuer_name(made, name) == 1);
    in_addr address{};
    const bool isAddress = ::inet_pton(AF_INET, wanted.host.c_str(), &address) == 1;
    addExtension(made, NID_subject_alt_name, (isAddress ? "IP:" : "DNS:") + wanted.host);
    addExtension(made, NID_basic_constraints, "critical,CA:TRUE");
    // Signing comes last because the signature covers every field set above. It returns the
    // signature's size, hence > 0 rather than == 1.
    need(X509_sign(made, key.value, EVP_sha256()) > 0);

    const auto write = [](const std::filesystem::path& path, const auto& writer) {
        FILE* file = std::fopen(path.c_str(), "w");
        need(file != nullptr);
        const bool written = writer(file);
        // Buffered bytes may fail to reach the disk only at fclose, so its result counts too. It
        // stands first so that the file is closed even when the writer failed.
        need(std::fclose(file) == 0 && written);
    };
    write(certificateFile, [&](FILE* file) { return PEM_write_X509(file, made) == 1; });
    write(keyFile, [&](FILE* file) {
        return PEM_write_PrivateKey(file, key.value, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
}

}  // namespace

struct SelfSignedServer::Server {
    httplib::SSLServer https;
    Server(const std::filesystem::path& certificate, const std::filesystem::path& key)
        : https(certificate.c_str(), key.c_str()) {}
};

SelfSignedServer::SelfSignedServer() : SelfSignedServer(Certificate{}) {}

SelfSignedServer::SelfSignedServer(Certificate certificate, Speaks speaks) {
    const std::filesystem::path key = folder_ / "key.pem";
    writeCertificate(certificate, certificateFile(), key);
    server_ = std::make_unique<Server>(certificateFile(), key);
    if (!server_->https.is_valid()) throw std::runtime_error("the test HTTPS server could not load its certificate");
    if (speaks == Speaks::onlyTLS10) {
        SSL_CTX* context = server_->https.ssl_context();
        // OpenSSL 3 refuses TLS 1.0 at its higher security levels, so the level drops to 0 before
        // both version limits are set to it.
        SSL_CTX_set_security_level(context, 0);
        need(SSL_CTX_set_min_proto_version(context, TLS1_VERSION) == 1 &&
             SSL_CTX_set_max_proto_version(context, TLS1_VERSION) == 1 &&
             SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0") == 1);
    }
    const auto answer = [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    };
    server_->https.Get(".*", answer);
    server_->https.Post(".*", answer);
    port_ = server_->https.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test HTTPS server could not bind to 127.0.0.1");
    listener_ = std::thread([this] { server_->https.listen_after_bind(); });
    // stop() is ignored by a server that is not running yet, so wait for it to run.
    while (!server_->https.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SelfSignedServer::~SelfSignedServer() {
    server_->https.stop();
    if (listener_.joinable()) listener_.join();
}

std::string SelfSignedServer::baseURL() const { return "https://127.0.0.1:" + std::to_string(port_); }

}  // namespace zelt::test

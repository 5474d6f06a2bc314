/*
 * Hashes through an OpenSSL digest context that is always started before bytes arrive: the
 * constructor starts it, update feeds it, and finish closes it, spells the digest in hexadecimal
 * and starts it again for the next message.
 */
#include "ZeltCore/platform/Sha256.hpp"

#include <openssl/evp.h>

#include <new>

namespace zelt {

struct Sha256::Impl {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Impl() { EVP_MD_CTX_free(context); }
    void start() {
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
    }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) { impl_->start(); }

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(impl_->context, bytes.data(), bytes.size()); }

std::string Sha256::finish() {
    static constexpr char digits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(impl_->context, digest, &length);
    std::string text(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3a becomes "3a".
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 0xf];
    }
    impl_->start();
    return text;
}

}  // namespace zelt

/*
 * Derives a key from a password and uses it to encrypt, decrypt and authenticate numbered chunks
 * with AES-256-GCM. `deriveKey` yields the key that, with a nonce prefix, sets up a cipher object;
 * `seal`, `open` and `keyCheck` then share its one OpenSSL context and start it afresh on each
 * call. A chunk opens only with the same key, prefix, counter and last flag it was sealed with.
 * The caller counts the chunks and must not seal two under one counter, because GCM loses its
 * protection when a nonce repeats under one key.
 */
#include "ZeltCore/platform/BackupCipher.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <stdexcept>

#include "ZeltCore/platform/BackupImageError.hpp"

namespace zelt {

namespace {

using Nonce = std::array<unsigned char, 12>;

// The marker byte of the key check's nonce; chunks use 0 and 1.
constexpr unsigned char keyCheckMarker = 2;

// Bytes 0 to 6 hold the prefix, 7 to 10 the counter with its high byte first, and 11 the marker.
// Counter 258 gives 0, 0, 1, 2 in the middle. This layout is part of the file format: changing it
// makes existing encrypted backups unreadable.
Nonce nonceFor(const BackupCipher::NoncePrefix& prefix, std::uint32_t counter, unsigned char marker) {
    Nonce nonce{};
    std::copy(prefix.begin(), prefix.end(), nonce.begin());
    nonce[7] = static_cast<unsigned char>(counter >> 24);
    nonce[8] = static_cast<unsigned char>(counter >> 16);
    nonce[9] = static_cast<unsigned char>(counter >> 8);
    nonce[10] = static_cast<unsigned char>(counter);
    nonce[11] = marker;
    return nonce;
}

[[noreturn]] void cryptoFailure(const char* what) {
    throw BackupImageError(BackupImageError::Kind::io, std::string("encryption failed: ") + what);
}

}  // namespace

struct BackupCipher::Impl {
    Key key{};
    NoncePrefix prefix{};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();

    // Freeing a null context is allowed, so this also runs cleanly after the constructor throws
    // for one. OPENSSL_cleanse is used because a plain memset before the memory is released could
    // be optimised away.
    ~Impl() {
        EVP_CIPHER_CTX_free(context);
        OPENSSL_cleanse(key.data(), key.size());
    }
};

bool BackupCipher::acceptable(const KeyParameters& parameters) {
    // scrypt needs 128 · r · N bytes; a file may ask for at most 256 MiB and p up to 16.
    const std::uint64_t n = parameters.n;
    // scrypt wants N to be a power of two: 32768 & 32767 is 0 and passes, 24 & 23 is 16 and is
    // refused.
    if (n < 2 || n > (1u << 20) || (n & (n - 1)) != 0) return false;
    if (parameters.r < 1 || parameters.r > 32 || parameters.p < 1 || parameters.p > 16) return false;
    // The range checks above keep this product far from overflowing 64 bits. With r = 8 the
    // largest N let through is 2^18, which comes to exactly 256 MiB.
    return 128 * parameters.r * n <= (256ull << 20);
}

BackupCipher::Key BackupCipher::deriveKey(const std::string& password, const KeyParameters& parameters) {
    if (!acceptable(parameters))
        throw BackupImageError(BackupImageError::Kind::damaged, "the backup file asks for unusual key parameters");
    Key key{};
    // OpenSSL's default memory limit (32 MiB) refuses N = 2^15, r = 8; give what the
    // parameters need plus room for p.
    const std::uint64_t maxmem = 128ull * parameters.r * (parameters.n + parameters.p + 2) + (1u << 20);
    // For N = 32768, r = 8, p = 1 the data needs 33,554,432 bytes and `maxmem` comes to
    // 34,606,080.
    if (EVP_PBE_scrypt(password.data(), password.size(), parameters.salt.data(), parameters.salt.size(), parameters.n,
                       parameters.r, parameters.p, maxmem, key.data(), key.size()) != 1)
        cryptoFailure("key derivation");
    return key;
}

void BackupCipher::randomBytes(unsigned char* bytes, std::size_t count) {
    if (RAND_bytes(bytes, static_cast<int>(count)) != 1) cryptoFailure("random bytes");
}

BackupCipher::BackupCipher(const Key& key, const NoncePrefix& prefix) : impl_(std::make_unique<Impl>()) {
    if (!impl_->context) cryptoFailure("context");
    impl_->key = key;
    impl_->prefix = prefix;
}

BackupCipher::~BackupCipher() = default;

void BackupCipher::seal(std::uint32_t counter, bool last, std::string_view plain, std::string& out) {
    // OpenSSL takes lengths as int, so a larger chunk would be cut by the casts below.
    if (plain.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) cryptoFailure("chunk size");
    EVP_CIPHER_CTX* context = impl_->context;
    const Nonce nonce = nonceFor(impl_->prefix, counter, last ? 1 : 0);
    if (EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, impl_->key.data(), nonce.data()) != 1)
        cryptoFailure("init");
    const std::size_t start = out.size();
    // GCM ciphertext is as long as its plain text, so 100 bytes add 116 to `out`. The target
    // pointer is taken only after this resize, which may move the buffer. An empty chunk adds just
    // its tag.
    out.resize(start + plain.size() + tagBytes);
    auto* target = reinterpret_cast<unsigned char*>(out.data() + start);
    int written = 0;
    if (!plain.empty() &&
        EVP_EncryptUpdate(context, target, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        cryptoFailure("update");
    int tail = 0;
    if (EVP_EncryptFinal_ex(context, target + written, &tail) != 1) cryptoFailure("final");
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, tagBytes, target + plain.size()) != 1)
        cryptoFailure("tag");
}

// Decrypts before the tag is checked, so after a false result `out` may hold unverified bytes and
// must not be used.
bool BackupCipher::open(std::uint32_t counter, bool last, std::string_view sealed, std::string& out) {
    if (sealed.size() < tagBytes || sealed.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    EVP_CIPHER_CTX* context = impl_->context;
    const Nonce nonce = nonceFor(impl_->prefix, counter, last ? 1 : 0);
    if (EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, impl_->key.data(), nonce.data()) != 1)
        cryptoFailure("init");
    const std::size_t length = sealed.size() - tagBytes;
    out.resize(length);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (length > 0 &&
        EVP_DecryptUpdate(context, target, &written, reinterpret_cast<const unsigned char*>(sealed.data()),
                          static_cast<int>(length)) != 1)
        return false;
    // The expected tag has to be set before the final call, which is where OpenSSL compares it.
    // Until then nothing decrypted above is proven.
    Tag tag{};
    std::copy(sealed.end() - tagBytes, sealed.end(), tag.begin());
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, tagBytes, tag.data()) != 1) cryptoFailure("tag");
    int tail = 0;
    return EVP_DecryptFinal_ex(context, target + written, &tail) == 1;
}

// Both sides must pass the same bytes, since one changed byte or another key gives a different
// tag.
BackupCipher::Tag BackupCipher::keyCheck(std::string_view data) {
    EVP_CIPHER_CTX* context = impl_->context;
    const Nonce nonce = nonceFor(impl_->prefix, std::numeric_limits<std::uint32_t>::max(), keyCheckMarker);
    if (EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, impl_->key.data(), nonce.data()) != 1)
        cryptoFailure("init");
    int written = 0;
    // A null output makes GCM take the data as additional authenticated data: it enters the tag,
    // but no ciphertext is produced.
    if (EVP_EncryptUpdate(context, nullptr, &written, reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size())) != 1)
        cryptoFailure("update");
    unsigned char none[16];
    if (EVP_EncryptFinal_ex(context, none, &written) != 1) cryptoFailure("final");
    Tag tag{};
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, tagBytes, tag.data()) != 1) cryptoFailure("tag");
    return tag;
}

}  // namespace zelt

#pragma once

// The encryption of a backup file: a key derived from the password with scrypt, and
// AES-256-GCM over numbered chunks. Each chunk's nonce holds the file's random prefix, the
// chunk's number and whether it is the last, so chunks cannot be reordered, dropped or cut
// off at the end without the check failing. Not for use by two threads at once.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelt {

class BackupCipher final {
public:
    static constexpr std::size_t tagBytes = 16;
    using Key = std::array<unsigned char, 32>;
    using Salt = std::array<unsigned char, 16>;
    using NoncePrefix = std::array<unsigned char, 7>;
    using Tag = std::array<unsigned char, tagBytes>;

    struct KeyParameters {
        std::uint64_t n = 1 << 15;
        std::uint32_t r = 8;
        std::uint32_t p = 1;
        Salt salt{};
        bool operator==(const KeyParameters&) const = default;
    };

    // False for parameters a hostile file could use to exhaust memory or time.
    static bool acceptable(const KeyParameters& parameters);
    // Throws BackupImageError (damaged) for parameters that are not acceptable.
    static Key deriveKey(const std::string& password, const KeyParameters& parameters);
    static void randomBytes(unsigned char* bytes, std::size_t count);

    BackupCipher(const Key& key, const NoncePrefix& prefix);
    ~BackupCipher();
    BackupCipher(const BackupCipher&) = delete;
    BackupCipher& operator=(const BackupCipher&) = delete;

    // Appends the chunk's ciphertext and its tag to `out`.
    void seal(std::uint32_t counter, bool last, std::string_view plain, std::string& out);
    // Replaces `out` by the plain text of a sealed chunk (ciphertext followed by tag); false
    // when the check fails.
    bool open(std::uint32_t counter, bool last, std::string_view sealed, std::string& out);
    // A tag over `data` alone, under a nonce no chunk uses: proves the key before any chunk.
    Tag keyCheck(std::string_view data);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelt

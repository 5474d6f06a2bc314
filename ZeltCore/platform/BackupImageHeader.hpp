#pragma once

// The fixed header at the start of every backup file: what it is, whether it is encrypted,
// the key parameters and the check that proves a password before any chunk is read.
//
//   0  "ZELTBKUP"  8  version (1)  12  flags (1 = encrypted)  16  tar bytes before compression
//   24 scrypt N  32 r  36 p  40 salt (16)  56 nonce prefix (7) + 0  64 chunk size  68 zero (12)
//   80 key check tag (16)                                           little-endian throughout
// The key check covers bytes 0 to 79, so a changed header also fails it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/platform/BackupCipher.hpp"

namespace zelt {

struct BackupImageHeader {
    static constexpr std::size_t bytes = 96;
    static constexpr std::size_t checkedBytes = 80;
    static constexpr std::uint32_t defaultChunkSize = 4u << 20;
    static constexpr std::uint32_t maximumChunkSize = 64u << 20;

    bool encrypted = false;
    std::uint64_t contentBytes = 0;
    BackupCipher::KeyParameters key;
    BackupCipher::NoncePrefix prefix{};
    std::uint32_t chunkSize = defaultChunkSize;
    BackupCipher::Tag check{};

    bool operator==(const BackupImageHeader&) const = default;

    std::string encode() const;
    // Nothing when the bytes do not begin a backup file of this version.
    static std::optional<BackupImageHeader> decode(std::string_view bytes);
};

}  // namespace zelt

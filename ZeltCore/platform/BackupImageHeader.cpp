/*
 * Turns the header's fields into a block of 96 bytes and back. `encode` starts from zeros and puts
 * each field at a fixed offset; `decode` takes them from the same offsets, so the two must change
 * together. Without encryption both pass over the key fields: `encode` leaves zeros there,
 * `decode` the struct's defaults.
 */
#include "ZeltCore/platform/BackupImageHeader.hpp"

#include <algorithm>

namespace zelt {

namespace {

constexpr std::string_view magic = "ZELTBKUP";
constexpr std::uint32_t version = 1;

template <class Integer>
void put(std::string& out, std::size_t at, Integer value) {
    // Lowest byte first, whatever the machine's own order: 0x0102 as 32 bits becomes 02 01 00 00.
    for (std::size_t i = 0; i < sizeof(Integer); ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

template <class Integer>
Integer get(std::string_view in, std::size_t at) {
    Integer value = 0;
    // Through unsigned char, as a byte like 0x80 held in a signed char would otherwise spread ones
    // over the higher bits.
    for (std::size_t i = 0; i < sizeof(Integer); ++i)
        value |= static_cast<Integer>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

template <class Bytes>
void putBytes(std::string& out, std::size_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

template <class Bytes>
void getBytes(std::string_view in, std::size_t at, Bytes& bytes) {
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
}

}  // namespace

std::string BackupImageHeader::encode() const {
    std::string out(bytes, '\0');
    out.replace(0, magic.size(), magic);
    put<std::uint32_t>(out, 8, version);
    put<std::uint32_t>(out, 12, encrypted ? 1u : 0u);
    put<std::uint64_t>(out, 16, contentBytes);
    if (encrypted) {
        put<std::uint64_t>(out, 24, key.n);
        put<std::uint32_t>(out, 32, key.r);
        put<std::uint32_t>(out, 36, key.p);
        putBytes(out, 40, key.salt);
        putBytes(out, 56, prefix);
        put<std::uint32_t>(out, 64, chunkSize);
        // The tag lies behind the 80 checked bytes, so those come out the same whatever `check`
        // holds.
        putBytes(out, 80, check);
    }
    return out;
}

std::optional<BackupImageHeader> BackupImageHeader::decode(std::string_view in) {
    // The size is tested first, as every read below uses a fixed offset; bytes after the 96th are
    // ignored.
    if (in.size() < bytes || in.substr(0, magic.size()) != magic || get<std::uint32_t>(in, 8) != version)
        return std::nullopt;
    const std::uint32_t flags = get<std::uint32_t>(in, 12);
    // A flag other than bit 0 is refused, not passed over.
    if (flags > 1) return std::nullopt;
    BackupImageHeader header;
    header.encrypted = flags == 1;
    header.contentBytes = get<std::uint64_t>(in, 16);
    if (header.encrypted) {
        header.key.n = get<std::uint64_t>(in, 24);
        header.key.r = get<std::uint32_t>(in, 32);
        header.key.p = get<std::uint32_t>(in, 36);
        getBytes(in, 40, header.key.salt);
        getBytes(in, 56, header.prefix);
        header.chunkSize = get<std::uint32_t>(in, 64);
        getBytes(in, 80, header.check);
    }
    return header;
}

}  // namespace zelt

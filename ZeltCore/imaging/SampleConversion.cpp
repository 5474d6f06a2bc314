#include "ZeltCore/imaging/SampleConversion.hpp"

#include <bit>
#include <cstring>
#include <limits>

namespace zelt::samples {

namespace {

// The vectorised loops run over whole blocks of this many samples, the rest one by one: a
// trip count known to be a multiple of the vector width lets even the cheapest vectoriser
// model (g++ -O2) replace the loop whole, and __restrict spares it the aliasing checks.
constexpr std::size_t block = 16;

std::size_t wholeBlocks(std::size_t n) { return n & ~(block - 1); }

std::uint16_t word(const unsigned char* in, std::size_t index) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t value;
        std::memcpy(&value, in + 2 * index, sizeof value);
        return value;
    } else {
        return static_cast<std::uint16_t>(in[2 * index] | (in[2 * index + 1] << 8));
    }
}

// Converts `n` raw integers read by `raw`, keeping their extremes; the extremes of the values
// follow from those of the raw numbers because the affine map is monotonic.
template <typename Raw>
Extremes convert(const unsigned char* __restrict in, std::size_t n, Affine affine, float* __restrict out, Raw raw) {
    if (n == 0) return {};
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    const std::size_t whole = wholeBlocks(n);
    for (std::size_t i = 0; i < whole; ++i) {
        const std::int32_t r = raw(in, i);
        low = r < low ? r : low;
        high = r > high ? r : high;
        out[i] = affine(r);
    }
    for (std::size_t i = whole; i < n; ++i) {
        const std::int32_t r = raw(in, i);
        low = r < low ? r : low;
        high = r > high ? r : high;
        out[i] = affine(r);
    }
    const float a = affine(low);
    const float b = affine(high);
    // A negative slope turns the order round.
    return a <= b ? Extremes{a, b} : Extremes{b, a};
}

std::uint8_t windowed(float value, float gain, float offset) {
    const float y = value * gain + offset + 0.5f;
    // Clamped so that a value that is not a number gives 0 and the conversion is defined.
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(y > 0.0f ? (y < 255.0f ? y : 255.0f) : 0.0f));
}

}  // namespace

Extremes fromBytes(const unsigned char* in, std::size_t n, std::int32_t multiplier, Affine affine, float* out) {
    return convert(in, n, affine, out,
                   [multiplier](const unsigned char* p, std::size_t i) { return std::int32_t{p[i]} * multiplier; });
}

Extremes fromWords(const unsigned char* in, std::size_t n, std::uint16_t mask, Affine affine, float* out) {
    return convert(in, n, affine, out, [mask](const unsigned char* p, std::size_t i) {
        return std::int32_t{static_cast<std::uint16_t>(word(p, i) & mask)};
    });
}

Extremes fromSignedWords(const unsigned char* in, std::size_t n, int shift, Affine affine, float* out) {
    return convert(in, n, affine, out, [shift](const unsigned char* p, std::size_t i) {
        // Moves the top stored bit into the sign bit and back (arithmetic shift).
        const auto moved = static_cast<std::int16_t>(static_cast<std::uint16_t>(word(p, i) << shift));
        return std::int32_t{moved} >> shift;
    });
}

void window(const float* __restrict in, std::size_t n, float gain, float offset, std::uint8_t* __restrict out) {
    const std::size_t whole = wholeBlocks(n);
    for (std::size_t i = 0; i < whole; ++i) out[i] = windowed(in[i], gain, offset);
    for (std::size_t i = whole; i < n; ++i) out[i] = windowed(in[i], gain, offset);
}

}  // namespace zelt::samples

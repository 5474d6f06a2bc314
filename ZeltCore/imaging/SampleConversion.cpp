#include "ZeltCore/imaging/SampleConversion.hpp"

#include <bit>
#include <cstring>
#include <limits>

namespace zelt::samples {

namespace {

// Wide enough for one AVX-512 register of floats; the inner loops have this fixed trip
// count, which lets even the cheapest vectoriser model replace them whole.
constexpr std::size_t lanes = 16;

std::uint16_t word(const unsigned char* in, std::size_t index) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t value;
        std::memcpy(&value, in + 2 * index, sizeof value);
        return value;
    } else {
        return static_cast<std::uint16_t>(in[2 * index] | (in[2 * index + 1] << 8));
    }
}

// Converts `n` raw integers read by `load`, keeping their extremes per lane; the extremes of
// the values follow from those of the raw numbers because the affine map is monotonic.
template <typename Load>
Extremes convert(std::size_t n, Affine affine, float* out, Load load) {
    std::int32_t low[lanes];
    std::int32_t high[lanes];
    for (std::size_t j = 0; j < lanes; ++j) {
        low[j] = std::numeric_limits<std::int32_t>::max();
        high[j] = std::numeric_limits<std::int32_t>::min();
    }
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (std::size_t j = 0; j < lanes; ++j) {
            const std::int32_t raw = load(i + j);
            low[j] = raw < low[j] ? raw : low[j];
            high[j] = raw > high[j] ? raw : high[j];
            out[i + j] = affine(raw);
        }
    }
    for (; i < n; ++i) {
        const std::int32_t raw = load(i);
        low[0] = raw < low[0] ? raw : low[0];
        high[0] = raw > high[0] ? raw : high[0];
        out[i] = affine(raw);
    }
    if (n == 0) return {};
    std::int32_t lowest = low[0];
    std::int32_t highest = high[0];
    for (std::size_t j = 1; j < lanes; ++j) {
        lowest = low[j] < lowest ? low[j] : lowest;
        highest = high[j] > highest ? high[j] : highest;
    }
    const float a = affine(lowest);
    const float b = affine(highest);
    // A negative slope turns the order round.
    return a <= b ? Extremes{a, b} : Extremes{b, a};
}

}  // namespace

Extremes fromBytes(const unsigned char* in, std::size_t n, std::int32_t multiplier, Affine affine, float* out) {
    return convert(n, affine, out, [in, multiplier](std::size_t i) { return std::int32_t{in[i]} * multiplier; });
}

Extremes fromWords(const unsigned char* in, std::size_t n, std::uint16_t mask, Affine affine, float* out) {
    return convert(n, affine, out, [in, mask](std::size_t i) { return std::int32_t{static_cast<std::uint16_t>(word(in, i) & mask)}; });
}

Extremes fromSignedWords(const unsigned char* in, std::size_t n, int shift, Affine affine, float* out) {
    return convert(n, affine, out, [in, shift](std::size_t i) {
        // Moves the top stored bit into the sign bit and back (arithmetic shift).
        const auto moved = static_cast<std::int16_t>(static_cast<std::uint16_t>(word(in, i) << shift));
        return std::int32_t{moved} >> shift;
    });
}

void window(const float* in, std::size_t n, float gain, float offset, std::uint8_t* out) {
    const auto pixel = [gain, offset](float value) {
        float y = value * gain + offset;
        y = y > 0.0f ? y : 0.0f;  // also turns a NaN into 0
        y = y < 255.0f ? y : 255.0f;
        return static_cast<std::uint8_t>(static_cast<std::int32_t>(y + 0.5f));
    };
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (std::size_t j = 0; j < lanes; ++j) out[i + j] = pixel(in[i + j]);
    }
    for (; i < n; ++i) out[i] = pixel(in[i]);
}

}  // namespace zelt::samples

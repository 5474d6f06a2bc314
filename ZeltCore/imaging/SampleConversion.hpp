#pragma once

// The element-wise loops of pixel decoding and windowing. Plain loops over fixed-size blocks,
// so that the compiler turns them into vector code (also at -O2); no allocation per sample.
// Stateless; callers own the buffers.

#include <cstddef>
#include <cstdint>

namespace zelt::samples {

// value = (float(raw) × factor) × slope + intercept, all in 32-bit float.
struct Affine {
    float factor = 1;
    float slope = 1;
    float intercept = 0;

    float operator()(std::int32_t raw) const { return (static_cast<float>(raw) * factor) * slope + intercept; }
};

// The smallest and largest value written.
struct Extremes {
    float minimum = 0;
    float maximum = 0;
};

// `n` unsigned bytes, each taken times `multiplier` (257 widens 8-bit grey to 16-bit grey).
Extremes fromBytes(const unsigned char* in, std::size_t n, std::int32_t multiplier, Affine affine, float* out);

// `n` little-endian 16-bit words, unsigned, keeping the bits of `mask`.
Extremes fromWords(const unsigned char* in, std::size_t n, std::uint16_t mask, Affine affine, float* out);

// `n` little-endian 16-bit words holding signed numbers in their low 16 − `shift` bits
// (0 ≤ shift ≤ 15): sign-extended from the top stored bit.
Extremes fromSignedWords(const unsigned char* in, std::size_t n, int shift, Affine affine, float* out);

// out = round(clamp(value × gain + offset, 0, 255)); a value that is not a number gives 0.
void window(const float* in, std::size_t n, float gain, float offset, std::uint8_t* out);

}  // namespace zelt::samples

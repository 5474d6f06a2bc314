/*
 * Makes test audio as floats, converts it to and from 16-bit bytes, wraps those bytes as a WAVE
 * file and measures loudness. The speech generator feeds one pulse per pitch period, plus a little
 * noise, through three resonators in parallel, shapes the sum by a syllable envelope and scales
 * the whole at the end. That last step needs the peak of all samples, so the signal is first kept
 * in a buffer of doubles.
 */
#include "tests/support/SyntheticSpeech.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace zelt::test {

namespace {

// A two-pole resonance at `frequency` with `bandwidth`, normalised to unit gain at its peak.
struct Resonator {
    double a1 = 0, a2 = 0, gain = 1, y1 = 0, y2 = 0;

    // Leaves y1 and y2 alone, so the ringing of one vowel carries over into the next.
    void tune(double frequency, double bandwidth, double rate) {
        // The pole radius: below 1 for a positive bandwidth, which makes the ringing die away. A
        // bandwidth of 60 Hz at 24000 samples a second gives about 0.992; a wider one gives less
        // and decays faster.
        const double r = std::exp(-std::numbers::pi * bandwidth / rate);
        a1 = 2 * r * std::cos(2 * std::numbers::pi * frequency / rate);
        a2 = -r * r;
        gain = 1 - r;
    }
    double step(double x) {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// First three formants of a few vowels (Hz).
constexpr std::array<std::array<double, 3>, 5> vowels{{
    {730, 1090, 2440}, {270, 2290, 3010}, {300, 870, 2240}, {530, 1840, 2480}, {570, 840, 2410},
}};

void putU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<float> syntheticSpeech(double sampleRate, double seconds, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto count = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> out(count);
    std::array<Resonator, 3> formants;
    double phase = 0;
    double syllableLeft = 0;
    double syllableLength = 1;
    bool pause = false;
    std::size_t vowel = 0;
    // Above zero, so that the final division is defined when every sample is silent.
    double peak = 1e-9;
    std::vector<double> raw(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (syllableLeft <= 0) {
            // About one syllable in five is a pause, of 0.08 to 0.23 s; the others last 0.12 to
            // 0.32 s.
            pause = unit(random) < 0.2;
            syllableLength = pause ? 0.08 + 0.15 * unit(random) : 0.12 + 0.2 * unit(random);
            syllableLeft = syllableLength;
            // A draw of 0.7 gives 3.5 and so vowel 3. The remainder keeps the index in range
            // should the product round up to 5.
            vowel = static_cast<std::size_t>(unit(random) * vowels.size()) % vowels.size();
            for (std::size_t f = 0; f < 3; ++f) formants[f].tune(vowels[vowel][f], 60 + 40 * f, sampleRate);
        }
        syllableLeft -= 1 / sampleRate;
        const double pitch = 120 + 25 * std::sin(2 * std::numbers::pi * 0.7 * t) + 8 * std::sin(2 * std::numbers::pi * 5.1 * t);
        // Counts pitch periods: at 120 Hz and 24000 samples a second it grows by 0.005 a sample, a
        // pulse every 200 samples.
        phase += pitch / sampleRate;
        double source = 0;
        if (phase >= 1) {
            // Keeps the fraction beyond 1; setting 0 would lengthen each period and lower the
            // pitch.
            phase -= 1;
            source = 1;  // one glottal pulse per period
        }
        source += 0.02 * (unit(random) - 0.5);
        double voiced = 0;
        for (Resonator& formant : formants) voiced += formant.step(source);
        const double progress = 1 - syllableLeft / syllableLength;
        // Half a sine over the syllable, near 0 at both ends, so that syllables join without
        // clicks. In a pause the output is 0 while the resonators run on.
        const double envelope = pause ? 0 : std::sin(std::numbers::pi * progress);
        raw[i] = voiced * envelope;
        peak = std::max(peak, std::abs(raw[i]));
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(0.5 * raw[i] / peak);
    return out;
}

std::vector<float> tone(double sampleRate, double seconds, double frequency, double amplitude) {
    std::vector<float> out(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate));
    }
    return out;
}

std::string pcm16(const std::vector<float>& samples) {
    std::string out;
    out.reserve(2 * samples.size());
    for (const float value : samples) {
        // Clamped before the narrowing, which would otherwise wrap: 1.5 scales to 49151 and
        // becomes 32767.
        const auto sample = static_cast<std::int16_t>(std::clamp(std::lround(value * 32767.0f), -32768L, 32767L));
        putU16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

std::vector<std::int16_t> samples16(std::string_view pcm) {
    // An odd last byte is dropped.
    std::vector<std::int16_t> out(pcm.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Going through unsigned char stops a low byte of 0x80 or more from spreading its sign
        // over the high byte. The bytes 00 80 give -32768.
        out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(pcm[2 * i]) |
                                                                      (static_cast<unsigned char>(pcm[2 * i + 1]) << 8)));
    }
    return out;
}

std::string voiceWaveFile(std::string_view pcm) {
    std::string out = "RIFF";
    // Counts all that follows this field: "WAVE", the format chunk with its header, the data
    // header and the samples. For 48000 bytes of samples it is 48036.
    putU32(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + pcm.size()));
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, 1);      // PCM
    putU16(out, 1);      // mono
    putU32(out, 24000);  // samples a second
    putU32(out, 48000);  // bytes a second
    putU16(out, 2);      // bytes a frame
    putU16(out, 16);     // bits a sample
    out += "data";
    putU32(out, static_cast<std::uint32_t>(pcm.size()));
    out += pcm;
    return out;
}

double rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const float value : samples) sum += double(value) * value;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double rms(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const std::int16_t value : samples) sum += double(value) * value;
    // Divides by 32768 while pcm16 multiplies by 32767, so a full-scale signal reads very slightly
    // below 1 after the conversion.
    return std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

}  // namespace zelt::test

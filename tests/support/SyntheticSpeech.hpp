#pragma once

// Voice-like audio for the voice tests and benchmarks: no recording is shipped, so a voiced
// signal is made the way a voice is (a pulse train at a gliding pitch through moving formant
// resonances, in syllables with pauses), which is what an echo canceller and a noise
// suppressor are tuned for.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::test {

// `seconds` of speech-like sound at `sampleRate`, peaks near 0.5; the same seed gives the same samples.
std::vector<float> syntheticSpeech(double sampleRate, double seconds, std::uint32_t seed = 1);

// A steady tone: sound in every buffer.
std::vector<float> tone(double sampleRate, double seconds, double frequency = 440, double amplitude = 0.3);

// 16-bit signed little-endian samples (the voice wire format's bytes), and back.
std::string pcm16(const std::vector<float>& samples);
std::vector<std::int16_t> samples16(std::string_view pcm);

// A RIFF/WAVE file of 16-bit mono 24 kHz PCM holding `pcm`.
std::string voiceWaveFile(std::string_view pcm);

// Root mean square of samples in -1 … 1, or of 16-bit samples scaled to that.
double rms(const std::vector<float>& samples);
double rms(const std::vector<std::int16_t>& samples);

}  // namespace zelt::test

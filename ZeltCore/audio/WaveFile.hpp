#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelt {

// The audio of a voice demo file, which stands in for the microphone: 16-bit signed mono PCM
// at 24 kHz, little-endian, the wire format of a voice conversation. A RIFF file is read chunk
// by chunk (only top-level chunks count, so a "data" inside a list is not taken for the audio)
// and its format is checked; a file without a RIFF header is taken whole as samples.
class WaveFile final {
public:
    static constexpr std::uintmax_t maximumSize = 64 * 1024 * 1024;

    // The samples of a file's bytes, an even number of bytes. Throws AudioError.
    static std::string voicePCM(std::string_view bytes);
    // The same for a file; throws AudioError also when it cannot be read or is too large.
    static std::string readVoicePCM(const std::filesystem::path& file);
};

}  // namespace zelt

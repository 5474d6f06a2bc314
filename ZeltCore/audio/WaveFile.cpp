#include "ZeltCore/audio/WaveFile.hpp"

#include <fstream>
#include <optional>

#include "ZeltCore/audio/AudioError.hpp"

namespace zelt {

namespace {

constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t extensibleFormat = 0xFFFE;

std::uint32_t u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

std::uint16_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::string evenBytes(std::string_view audio) { return std::string(audio.substr(0, audio.size() & ~std::size_t{1})); }

// The "fmt " chunk describes the wire format: PCM (also as the extensible format's sub-format),
// one channel, 24 000 samples a second, 16 bits each.
bool isVoiceFormat(std::string_view format) {
    if (format.size() < 16) return false;
    std::uint16_t tag = u16(format, 0);
    if (tag == extensibleFormat) {
        if (format.size() < 40) return false;
        tag = u16(format, 24);  // the first two bytes of the sub-format GUID
    }
    return tag == pcmFormat && u16(format, 2) == 1 && u32(format, 4) == 24000 && u16(format, 14) == 16;
}

}  // namespace

std::string WaveFile::voicePCM(std::string_view bytes) {
    if (bytes.size() < 4 || bytes.substr(0, 4) != "RIFF") return evenBytes(bytes);
    if (bytes.size() < 12 || bytes.substr(8, 4) != "WAVE") throw AudioError("The demo file is not a WAVE file.");

    std::optional<std::string_view> format;
    std::optional<std::string_view> data;
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint64_t size = u32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t left = bytes.size() - body;
        if (size > left) {
            // A writer that never came back to fill in the length leaves the audio running to
            // the end of the file; any other chunk cut short ends the walk.
            if (id == "data" && !data) data = bytes.substr(body);
            break;
        }
        const std::string_view content = bytes.substr(body, static_cast<std::size_t>(size));
        if (id == "fmt " && !format) format = content;
        else if (id == "data" && !data) data = content;
        // Chunks are padded to an even length.
        const std::uint64_t next = body + size + (size & 1);
        if (next >= bytes.size()) break;
        at = static_cast<std::size_t>(next);
    }
    if (!format) throw AudioError("The demo file has no audio format.");
    if (!isVoiceFormat(*format)) throw AudioError("The demo file's audio is not 16-bit mono PCM at 24 kHz.");
    if (!data) throw AudioError("The demo file has no audio data.");
    return evenBytes(*data);
}

std::string WaveFile::readVoicePCM(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) throw AudioError("The demo file could not be read.");
    if (size > maximumSize) throw AudioError("The demo file is larger than 64 MB.");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw AudioError("The demo file could not be read.");
    }
    return voicePCM(bytes);
}

}  // namespace zelt

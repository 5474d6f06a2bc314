/*
 * Builds small WAVE files in memory, byte by byte, and checks which audio bytes are read from them
 * or which AudioError message is thrown. The helpers nest: integers go into a format body, bodies
 * into chunks and chunks into a RIFF container, so a case can break one layer and leave the others
 * valid. One test runs a table of such byte strings through the parser, the other takes a file on
 * disk through the same format.
 */
#include "ZeltCore/audio/WaveFile.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "ZeltCore/audio/AudioError.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

// Low byte first, as RIFF stores integers: 0xFFFE becomes FE FF. The braced list of chars keeps
// zero bytes, which a C string would end at.
std::string u16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string u32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>(v >> 24)};
}
// The size field holds the unpadded length: "abc" is stored with size 3 but takes four bytes after
// the header.
std::string chunk(const std::string& id, const std::string& body) {
    return id + u32(static_cast<std::uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// The defaults give the accepted format in 16 bytes, with 48000 bytes per second and 2 bytes per
// frame; a case changes just the field it tests.
std::string format(std::uint16_t tag = 1, std::uint16_t channels = 1, std::uint32_t rate = 24000, std::uint16_t bits = 16) {
    return u16(tag) + u16(channels) + u32(rate) + u32(rate * channels * bits / 8) + u16(channels * bits / 8) + u16(bits);
}
std::string riff(const std::string& chunks) { return "RIFF" + u32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

const std::string audio = "\x01\x02\x03\x04\x05\x06";

struct Case {
    const char* what;
    std::string bytes;
    std::string pcm;    // when it reads
    std::string error;  // when it does not
};

TEST(WaveFile, WalksTheChunksAndChecksTheFormat) {
    // The extension adds 24 bytes to the basic 16. Its size field, 22, counts what follows it, and
    // the sub-format's first two bytes carry the real tag: 1 here, 3 for float below. The 14
    // filler bytes show that the rest of the sub-format does not decide the result.
    const std::string extensible = format(0xFFFE) + u16(22) + u16(16) + u32(4) + u16(1) + std::string(14, '\x11');
    const std::string extensibleFloat = format(0xFFFE) + u16(22) + u16(16) + u32(4) + u16(3) + std::string(14, '\x11');
    // Input without a RIFF header counts as raw samples, cut to whole 16-bit ones: 7 bytes give 6.
    // An overlong data chunk is cut at the end of the file, while any other overlong chunk ends
    // the walk.
    const Case cases[] = {
        {"empty file", "", "", ""},
        {"under four bytes", "RIF", "RI", ""},
        {"headerless samples", "abcdefg", "abcdef", ""},
        {"plain WAVE", riff(chunk("fmt ", format()) + chunk("data", audio)), audio, ""},
        {"data before fmt", riff(chunk("data", audio) + chunk("fmt ", format())), audio, ""},
        {"\"data\" inside a list is not the audio",
         riff(chunk("LIST", "INFOdata" + u32(2) + "zz") + chunk("fmt ", format()) + chunk("data", audio)), audio, ""},
        {"odd-sized chunk padded", riff(chunk("fmt ", format()) + chunk("note", "abc") + chunk("data", audio)), audio, ""},
        {"data length past the end runs to the end",
         riff(chunk("fmt ", format())) + "data" + u32(0xFFFFFFFF) + audio + "\x07", audio, ""},
        {"odd data length drops the last byte", riff(chunk("fmt ", format()) + chunk("data", audio + "\x07")), audio, ""},
        {"extensible PCM", riff(chunk("fmt ", extensible) + chunk("data", audio)), audio, ""},
        {"RIFF cut in its header", "RIFF" + u32(100), "", "The demo file is not a WAVE file."},
        {"RIFF of another form", "RIFF" + u32(4) + "AVI ", "", "The demo file is not a WAVE file."},
        {"no fmt", riff(chunk("data", audio)), "", "The demo file has no audio format."},
        {"fmt cut short by the end", riff("fmt " + u32(16) + "\x01\x00"), "", "The demo file has no audio format."},
        {"a chunk past the end hides what follows", riff(chunk("fmt ", format()) + "junk" + u32(1000) + chunk("data", audio)), "",
         "The demo file has no audio data."},
        {"no data", riff(chunk("fmt ", format())), "", "The demo file has no audio data."},
        {"stereo", riff(chunk("fmt ", format(1, 2)) + chunk("data", audio)), "", "The demo file's audio is not 16-bit mono PCM at 24 kHz."},
        {"48 kHz", riff(chunk("fmt ", format(1, 1, 48000)) + chunk("data", audio)), "", "The demo file's audio is not 16-bit mono PCM at 24 kHz."},
        {"8-bit", riff(chunk("fmt ", format(1, 1, 24000, 8)) + chunk("data", audio)), "", "The demo file's audio is not 16-bit mono PCM at 24 kHz."},
        {"float", riff(chunk("fmt ", format(3, 1, 24000, 32)) + chunk("data", audio)), "", "The demo file's audio is not 16-bit mono PCM at 24 kHz."},
        {"extensible float", riff(chunk("fmt ", extensibleFloat) + chunk("data", audio)), "", "The demo file's audio is not 16-bit mono PCM at 24 kHz."},
        {"fmt too short", riff(chunk("fmt ", format().substr(0, 14)) + chunk("data", audio)), "", "The demo file's audio is not 16-bit mono PCM at 24 kHz."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty error marks a case that must read, so the empty file expects empty audio and no
        // exception.
        if (c.error.empty()) {
            EXPECT_EQ(WaveFile::voicePCM(c.bytes), c.pcm);
        } else {
            try {
                WaveFile::voicePCM(c.bytes);
                ADD_FAILURE() << "read without an error";
            } catch (const AudioError& error) {
                EXPECT_EQ(std::string(error.what()), c.error);
            }
        }
    }
}

TEST(WaveFile, ReadsAFileAndReportsOneThatCannotBeRead) {
    test::TempDir dir;
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the read.
        std::ofstream(dir / "demo.wav", std::ios::binary) << riff(chunk("fmt ", format()) + chunk("data", audio));
    }
    EXPECT_EQ(WaveFile::readVoicePCM(dir / "demo.wav"), audio);
    try {
        WaveFile::readVoicePCM(dir / "missing.wav");
        ADD_FAILURE() << "read without an error";
    } catch (const AudioError& error) {
        EXPECT_STREQ(error.what(), "The demo file could not be read.");
    }
}

}  // namespace
}  // namespace zelt

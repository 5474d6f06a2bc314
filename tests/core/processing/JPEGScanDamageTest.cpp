// JPEGs damaged inside their scan data, which libjpeg goes round with a warning and grey or
// shifted blocks: refused in words by every loader the app reads photos with (the page sent to
// the model, the screen picture, the thumbnail), as a photo cut short is; padding that cameras
// leave between header segments and bytes after the end marker still read. The reference is
// libjpeg's own reading of the same bytes at full size.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "ZeltCore/processing/ImageFile.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

// What libjpeg's own decode of the whole picture, at full size and its default settings, met:
// warnings while it read the header, warnings after, and whether an error stopped it.
struct LibjpegReading {
    int headerWarnings = 0;
    int laterWarnings = 0;
    bool failed = false;
};

struct ReferenceDecode {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf stopped{};
};

[[noreturn]] void referenceStops(j_common_ptr info) {
    std::longjmp(static_cast<ReferenceDecode*>(info->client_data)->stopped, 1);
}

void referenceCounts(j_common_ptr info, int level) {
    if (level < 0) ++info->err->num_warnings;
}

bool referenceDecodes(ReferenceDecode& decode, const std::string& bytes, LibjpegReading& reading,
                      std::vector<JSAMPLE>& row) {
    if (setjmp(decode.stopped)) return false;
    jpeg_decompress_struct& info = decode.info;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    reading.headerWarnings = static_cast<int>(decode.errors.num_warnings);
    jpeg_calc_output_dimensions(&info);
    row.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
    jpeg_start_decompress(&info);
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    return true;
}

LibjpegReading libjpegReading(const std::string& bytes) {
    ReferenceDecode decode;
    decode.info.err = jpeg_std_error(&decode.errors);
    decode.errors.error_exit = referenceStops;
    decode.errors.emit_message = referenceCounts;
    decode.info.client_data = &decode;
    LibjpegReading reading;
    std::vector<JSAMPLE> row;
    reading.failed = !referenceDecodes(decode, bytes, reading, row);
    reading.laterWarnings = static_cast<int>(decode.errors.num_warnings) - reading.headerWarnings;
    jpeg_destroy_decompress(&decode.info);
    return reading;
}

// Where the header's second segment begins: after the start marker and the first segment.
std::size_t secondSegment(const std::string& jpeg) {
    return 4 +
           (static_cast<std::size_t>(static_cast<unsigned char>(jpeg[4])) << 8 | static_cast<unsigned char>(jpeg[5]));
}

// Two bytes of padding after the header's first segment, as some cameras leave.
std::string withStrayHeaderBytes(std::string jpeg) {
    jpeg.insert(secondSegment(jpeg), std::string(2, '\0'));
    return jpeg;
}

std::string overwrittenAtHalf(std::string jpeg, const std::string& bytes) {
    jpeg.replace(jpeg.size() / 2, bytes.size(), bytes);
    return jpeg;
}

std::string randomBytes(std::size_t count) {
    std::mt19937 random(20261217);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

struct ScanCase {
    std::string name;
    std::string bytes;
    bool damaged = false;
};

std::vector<ScanCase> scanCases(const std::string& kind, const std::string& jpeg) {
    return {
        {kind + "-sound.jpg", jpeg},
        {kind + "-stray-header-bytes.jpg", withStrayHeaderBytes(jpeg)},
        {kind + "-bytes-after-end.jpg", jpeg + std::string(300, 'x')},
        {kind + "-zeros-in-scan.jpg", overwrittenAtHalf(jpeg, std::string(4096, '\0')), true},
        {kind + "-random-in-scan.jpg", overwrittenAtHalf(jpeg, randomBytes(4000)), true},
        {kind + "-cut-at-half.jpg", jpeg.substr(0, jpeg.size() / 2), true},
    };
}

// What a loader made of the file: "picture", or the words of its refusal.
template <class Load>
std::string outcome(Load load) {
    try {
        return load() ? "picture" : "nothing";
    } catch (const DamagedPictureError& refusal) {
        return refusal.what();
    }
}

TEST(JPEGScanDamage, APictureWhoseScanDataLibjpegWentRoundIsRefusedInWordsByEveryLoader) {
    const test::TempDir dir;
    constexpr int width = 640;
    constexpr int height = 480;
    for (const bool progressive : {false, true}) {
        const std::string jpeg = test::photoJPEG(width, height, progressive);
        for (const ScanCase& c : scanCases(progressive ? "progressive" : "baseline", jpeg)) {
            SCOPED_TRACE(c.name);
            const LibjpegReading reference = libjpegReading(c.bytes);
            EXPECT_EQ(reference.failed || reference.laterWarnings > 0, c.damaged)
                << reference.headerWarnings << " " << reference.laterWarnings << " " << reference.failed;
            if (c.name.find("stray") != std::string::npos) {
                EXPECT_GT(reference.headerWarnings, 0);
            }

            const std::filesystem::path file = dir / c.name;
            test::writeBytes(file, c.bytes);
            const std::string expected =
                c.damaged ? "The picture in " + c.name + " is damaged: its data is cut short or corrupt" : "picture";
            const std::optional<ImageFile> image = ImageFile::open(file);
            ASSERT_TRUE(image);
            EXPECT_EQ(outcome([&] { return Renderer::prepare(file, FileType::image, {}).size() == 1; }), expected)
                << "page";
            // The screen's picture at full size, and reduced while it is decoded as a thumbnail is.
            for (const int longSide : {2560, 64}) {
                EXPECT_EQ(outcome([&] {
                              const std::optional<ScreenImage> shown = image->screenImage(0, longSide);
                              return shown && std::max(shown->width, shown->height) >= std::min(longSide, width);
                          }),
                          expected)
                    << "screen picture for " << longSide;
            }
        }
    }
}

// The log file's line for a picture that could not be prepared holds that picture's words only,
// never the warnings of one read whole before it.
TEST(JPEGScanDamage, EachFailuresLogLineHoldsItsOwnPicturesWordsOnly) {
    const test::TempDir dir;
    const std::string jpeg = test::photoJPEG(320, 240, false);
    const std::string padded = withStrayHeaderBytes(jpeg);
    test::writeBytes(dir / "padded.jpg", padded);
    // libjpeg's words for the padding: "Corrupt JPEG data: 2 extraneous bytes before marker 0xdb".
    char marker[8];
    std::snprintf(marker, sizeof marker, "0x%02x", static_cast<unsigned char>(jpeg[secondSegment(jpeg) + 1]));
    const std::string paddingWords = std::string("2 extraneous bytes before marker ") + marker;
    test::writeBytes(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    test::writeBytes(dir / "zeros.jpg", overwrittenAtHalf(jpeg, std::string(4096, '\0')));
    for (const char* damaged : {"cut.jpg", "zeros.jpg"}) {
        SCOPED_TRACE(damaged);
        const test::LogCapture log;
        EXPECT_EQ(Renderer::prepare(dir / "padded.jpg", FileType::image, {}).size(), 1u);
        EXPECT_THROW(Renderer::prepare(dir / damaged, FileType::image, {}), DamagedPictureError);
        const std::string start = "Preparing page 1 of " + std::string(damaged) + ": ";
        std::vector<std::string> lines;
        for (const std::string& line : log.lines()) {
            if (line.starts_with(start)) lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), 1u) << log.text();
        EXPECT_GT(lines[0].size(), start.size());
        EXPECT_EQ(lines[0].find(paddingWords), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace zelt

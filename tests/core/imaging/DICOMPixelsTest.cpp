#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <jpeglib.h>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "ZeltCore/imaging/FragmentDecoder.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
using namespace zelt::test::dicom;

namespace {

// Writes a file and reads it back, as the viewer does.
class DICOMPixelFiles : public ::testing::Test {
protected:
    DICOMFile file(const std::string& bytes) {
        const auto path = dir_ / ("IM" + std::to_string(++count_));
        test::writeBytes(path, bytes);
        auto file = DICOMFile::read(path);
        if (!file) throw std::runtime_error("not read");
        return *file;
    }

    DICOMFile native(const PixelFormat& format, const std::string& pixelBytes, std::string_view syntax = explicitLittleEndian) {
        const bool explicitVR = syntax != implicitLittleEndian;
        return file(part10(fileMeta(syntax), pixelAttributes(format, explicitVR) + nativePixelData(pixelBytes, explicitVR)));
    }

    DICOMFile encapsulated(const PixelFormat& format, std::string_view syntax, const std::string& fragment) {
        return file(part10(fileMeta(syntax), pixelAttributes(format) + encapsulatedPixelData({fragment})));
    }

    std::filesystem::path path(const DICOMFile& file) const { return file.path; }

    zelt::test::TempDir dir_;
    int count_ = 0;
};

std::string failure(const DICOMFile& file, std::int64_t frame = 0) {
    try {
        file.pixels(frame);
    } catch (const DICOMFile::DecodeError& error) {
        return error.what();
    }
    return "decoded";
}

std::string unsupported(std::string_view storage) {
    return "This image is stored as " + std::string(storage) +
           ", which Zelt cannot decode. The PNG copy shows the same picture.";
}

std::string damaged(std::string_view why) { return "This image is damaged: " + std::string(why) + "."; }
const std::string cutShort = damaged("the file ends before its picture does");
const std::string corrupt = damaged("its picture data is cut short or corrupt");

std::vector<float> plain(const DICOMPixels& pixels) { return {pixels.values.begin(), pixels.values.end()}; }

// A noisy JPEG of `components` (1 grey, 3 colour) written by libjpeg itself, quality 85.
std::string jpegPicture(int width, int height, int components, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width * components));
    std::uint32_t noise = 7;
    while (info.next_scanline < info.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            row[i] = static_cast<unsigned char>((i * 5 + info.next_scanline * 3 + (noise >> 27)) % 256);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

DICOMPixels frame(const std::vector<float>& values, bool monochrome1 = false) {
    DICOMPixels pixels;
    pixels.width = static_cast<int>(values.size());
    pixels.height = 1;
    pixels.minimum = *std::min_element(values.begin(), values.end());
    pixels.maximum = *std::max_element(values.begin(), values.end());
    pixels.values.assign(values.begin(), values.end());
    pixels.invertedByDefault = monochrome1;
    return pixels;
}

}  // namespace

TEST_F(DICOMPixelFiles, DecodesNativeSamplesFromTheStoredBits) {
    struct Case {
        std::string name;
        PixelFormat format;
        std::string bytes;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"12 stored, garbage above", {.rows = 1, .columns = 3, .bitsStored = 12}, words({0xF000, 0xAFFF, 0x1234}), {0, 4095, 0x234}},
        {"12 stored, signed", {.rows = 1, .columns = 4, .bitsStored = 12, .pixelRepresentation = 1},
         words({0x0FFF, 0x0800, 0x07FF, 0xF001}), {-1, -2048, 2047, 1}},
        {"16 stored, signed", {.rows = 1, .columns = 2, .pixelRepresentation = 1}, words({0xFFFF, 0x8000}), {-1, -32768}},
        {"8-bit, pixel representation 1", {.rows = 1, .columns = 3, .bitsAllocated = 8, .bitsStored = 8, .pixelRepresentation = 1},
         std::string("\x00\x80\xFF", 3), {0, 128, 255}},
        {"bits allocated 12: one byte each", {.rows = 1, .columns = 2, .bitsAllocated = 12, .bitsStored = 12}, "\x05\xF0", {5, 240}},
        {"CT rescale", {.rows = 1, .columns = 2, .intercept = "-1024", .slope = "1"}, words({0, 1064}), {-1024, 40}},
        {"slope 2.5", {.rows = 1, .columns = 2, .intercept = "1", .slope = "-2.5"}, words({2, 4}), {-4, -9}},
        // Bits stored above 16 (signed) count as 16; 63 keeps the unsigned word whole; none
        // stored gives 0 either way.
        {"signed, 20 stored", {.rows = 1, .columns = 2, .bitsStored = 20, .pixelRepresentation = 1}, words({0xFFFE, 0x0003}), {-2, 3}},
        {"unsigned, 63 stored", {.rows = 1, .columns = 1, .bitsStored = 63}, words({0xFFFF}), {65535}},
        {"unsigned, 0 stored", {.rows = 1, .columns = 1, .bitsStored = 0}, words({0xFFFF}), {0}},
        {"signed, 0 stored", {.rows = 1, .columns = 1, .bitsStored = 0, .pixelRepresentation = 1}, words({0xFFFF}), {0}},
    };
    for (const auto& c : cases) {
        const auto pixels = native(c.format, c.bytes).pixels(0);
        EXPECT_EQ(plain(pixels), c.expected) << c.name;
        EXPECT_EQ(pixels.minimum, *std::min_element(c.expected.begin(), c.expected.end())) << c.name;
        EXPECT_EQ(pixels.maximum, *std::max_element(c.expected.begin(), c.expected.end())) << c.name;
        EXPECT_EQ(pixels.width, c.format.columns);
        EXPECT_EQ(pixels.height, 1);
        EXPECT_FALSE(pixels.invertedByDefault);
    }
}

TEST_F(DICOMPixelFiles, LongFramesAndTheImplicitEncoding) {
    // 37 × 3 samples: whole blocks and a remainder, the largest value inside, the last at the end.
    std::vector<std::uint16_t> raw(111);
    std::vector<float> expected(111);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<std::uint16_t>((i * 37) % 1000);
        expected[i] = static_cast<float>(raw[i]) - 1000.0f;
    }
    raw[53] = 4000;
    expected[53] = 3000;
    raw[110] = 0x0FFF;  // the tail holds the last value
    expected[110] = 4095 - 1000;
    const auto pixels = native({.rows = 3, .columns = 37, .bitsStored = 12, .photometric = "MONOCHROME1", .intercept = "-1000"},
                               words(raw), implicitLittleEndian)
                            .pixels(0);
    EXPECT_EQ(plain(pixels), expected);
    EXPECT_EQ(pixels.minimum, -1000.0f);
    EXPECT_EQ(pixels.maximum, 3095.0f);
    EXPECT_TRUE(pixels.invertedByDefault);
}

TEST_F(DICOMPixelFiles, ReportsWhatCannotBeDecoded) {
    const PixelFormat twoByTwo{.rows = 2, .columns = 2};
    const std::string fourWords = words({1, 2, 3, 4});
    const std::string sixteen = unsupported("16-bit samples");

    EXPECT_EQ(failure(native({.rows = 1, .columns = 1, .bitsAllocated = 32, .bitsStored = 32}, le32(7))), unsupported("32-bit samples"));
    EXPECT_EQ(failure(native({.rows = 1, .columns = 1, .bitsAllocated = 4, .bitsStored = 4}, "\x01\x02")), unsupported("4-bit samples"));
    EXPECT_EQ(failure(native({.rows = 1, .columns = 1, .bitsAllocated = 8, .samplesPerPixel = 3, .photometric = "RGB"}, "abc\0")),
              unsupported("a colour image"));
    // Two frames, the second cut short: only the file's end limits a frame, and it is damage,
    // not a way of storing pictures that Zelt cannot decode.
    const auto twoFrames = native({.rows = 2, .columns = 2, .frames = "2"}, fourWords + words({5, 6, 7}));
    EXPECT_EQ(plain(twoFrames.pixels(0)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(failure(twoFrames, 1), cutShort);
    EXPECT_EQ(failure(twoFrames, -1), sixteen);
    EXPECT_EQ(failure(twoFrames, std::numeric_limits<std::int64_t>::max()), sixteen);

    const std::string noImage = "This file has no image (for example a dose report).";
    EXPECT_EQ(failure(file(part10(fileMeta(explicitLittleEndian), pixelAttributes(twoByTwo)))), noImage);
    EXPECT_EQ(failure(native({.rows = 0, .columns = 2}, fourWords)), noImage);
}

TEST_F(DICOMPixelFiles, HostileSizesAllocateNothing) {
    // The header claims far more pixels than the file holds.
    EXPECT_EQ(failure(native({.rows = 8000, .columns = 8000}, words({1, 2}))), cutShort);
    // More pixels than any frame may have, native and compressed.
    EXPECT_EQ(failure(native({.rows = 65535, .columns = 65535}, words({1, 2}))), unsupported("65535 \u00D7 65535 pixels"));
    EXPECT_EQ(failure(encapsulated({.rows = 65535, .columns = 65535, .bitsAllocated = 8, .bitsStored = 8}, jpegBaseline, "x")),
              unsupported("65535 \u00D7 65535 pixels"));
    EXPECT_EQ(failure(native({.rows = 8193, .columns = 8192}, words({1, 2}))), unsupported("8192 \u00D7 8193 pixels"));

    // A file truncated inside its pixel data: the length is clamped and the frame refused.
    const std::string whole = part10(fileMeta(explicitLittleEndian), pixelAttributes({.rows = 4, .columns = 4}) +
                                                                           nativePixelData(words(std::vector<std::uint16_t>(16, 9))));
    const auto truncated = file(whole.substr(0, whole.size() - 5));
    EXPECT_EQ(truncated.pixelLength, 27);
    EXPECT_EQ(failure(truncated), cutShort);

    // A file that shrank after it was read.
    const auto shrunk = file(whole);
    test::writeBytes(path(shrunk), whole.substr(0, 150));
    EXPECT_EQ(failure(shrunk), cutShort);
    std::filesystem::remove(path(shrunk));
    EXPECT_EQ(failure(shrunk), "This file has no image (for example a dose report).");
}

TEST_F(DICOMPixelFiles, DecodesTheFirstCompressedFragment) {
    std::vector<std::uint16_t> gradient(16 * 8);
    for (std::size_t i = 0; i < gradient.size(); ++i) gradient[i] = static_cast<std::uint16_t>((i % 16) * 16);
    const PixelFormat eightBit{.rows = 8, .columns = 16, .bitsAllocated = 8, .bitsStored = 8};

    const auto jpeg = encapsulated(eightBit, jpegBaseline, compressedPicture(16, 8, gradient, false, ".jpg")).pixels(0);
    ASSERT_EQ(jpeg.values.size(), gradient.size());
    for (std::size_t i : {0u, 5u, 15u, 64u, 127u}) EXPECT_NEAR(jpeg.values[i], gradient[i], 4.0) << i;
    EXPECT_EQ(jpeg.width, 16);

    // 8-bit pictures are widened to 16 bits and brought back to the stored bits: 255 is 4095.
    const auto twelve = encapsulated({.rows = 1, .columns = 2, .bitsStored = 12}, "1.2.840.10008.1.2.4.99",
                                     compressedPicture(2, 1, {0, 255}, false, ".png"))
                            .pixels(0);
    EXPECT_EQ(plain(twelve), (std::vector<float>{0, 4095}));

    std::vector<std::uint16_t> wide(12 * 10);
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::uint16_t>(i * 500);
    const auto j2k = encapsulated({.rows = 10, .columns = 12, .intercept = "-1024"}, jpeg2000,
                                  compressedPicture(12, 10, wide, true, ".j2k[lossless]"))
                         .pixels(0);
    ASSERT_EQ(j2k.values.size(), wide.size());
    for (std::size_t i : {0u, 7u, 119u}) EXPECT_EQ(j2k.values[i], static_cast<float>(wide[i]) - 1024.0f) << i;
    EXPECT_EQ(j2k.maximum, 119 * 500 - 1024);
}

// Grey 8-bit JPEG frames take a path of their own through libjpeg-turbo: they must decode to
// exactly the values (and extremes) that the general decoder gives for the same bytes, as must
// the pictures that path leaves to it (colour).
TEST_F(DICOMPixelFiles, JPEGFramesDecodeToExactlyWhatTheGeneralDecoderGives) {
    struct Case {
        const char* name;
        int width;
        int height;
        int components;
        bool progressive;
        std::size_t cutTo;  // keeps only the first bytes when not 0
    };
    const Case cases[] = {
        {"grey, rows and columns not whole blocks", 37, 23, 1, false, 0},
        {"grey, progressive", 40, 30, 1, true, 0},
        {"grey, more rows than a strip", 300, 70, 1, false, 0},
        {"colour", 20, 10, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = jpegPicture(c.width, c.height, c.components, c.progressive);
        if (c.cutTo) bytes.resize(c.cutTo);
        const PixelFormat format{.rows = static_cast<std::uint16_t>(c.height),
                                 .columns = static_cast<std::uint16_t>(c.width),
                                 .bitsAllocated = 8,
                                 .bitsStored = 8,
                                 .intercept = "-3"};
        const DICOMPixels decoded = encapsulated(format, jpegBaseline, bytes).pixels(0);

        std::vector<float, SampleAllocator<float>> expected;
        samples::Extremes extremes;
        ASSERT_EQ(FragmentDecoder::decode(bytes, c.width, c.height, samples::Affine{255.0f / 65535.0f, 1, -3}, expected,
                                          extremes),
                  FragmentDecoder::Outcome::decoded);
        EXPECT_TRUE(decoded.values == expected);
        EXPECT_EQ(decoded.minimum, extremes.minimum);
        EXPECT_EQ(decoded.maximum, extremes.maximum);
    }
}

// A damaged picture that a decoder gave up on or only warned about is refused as damaged: its
// pixels are never taken from memory the decoder did not finish, grey ones (libjpeg-turbo's own
// path) as little as colour ones (the general decoder's).
TEST_F(DICOMPixelFiles, DamagedJPEGsAreRefusedAsDamaged) {
    for (const auto& [width, height] : {std::pair{16, 8}, std::pair{33, 17}, std::pair{300, 70}}) {
        for (const int components : {1, 3}) {
            const std::string good = jpegPicture(width, height, components, false);
            const std::size_t scan = good.find("\xFF\xDA");
            ASSERT_NE(scan, std::string::npos);
            const std::size_t data = scan + 2 + (static_cast<unsigned char>(good[scan + 2]) << 8 |
                                                 static_cast<unsigned char>(good[scan + 3]));
            std::string marker = good;
            marker.replace(data + 4, 2, "\xFF\xD3");  // a restart marker in the middle of the coded data
            const std::pair<const char*, std::string> damage[] = {
                {"cut short", good.substr(0, data + 10)},
                {"cut near its end", good.substr(0, good.size() - 40)},
                {"stray marker", marker},
                {"cut in its header", good.substr(0, scan)}};
            const PixelFormat format{.rows = static_cast<std::uint16_t>(height),
                                     .columns = static_cast<std::uint16_t>(width),
                                     .bitsAllocated = 8,
                                     .bitsStored = 8};
            for (const auto& [what, bytes] : damage) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(components) +
                             " " + what);
                std::vector<float, SampleAllocator<float>> values;
                samples::Extremes extremes;
                EXPECT_EQ(FragmentDecoder::decode(bytes, width, height, samples::Affine{}, values, extremes),
                          FragmentDecoder::Outcome::damaged);
                EXPECT_EQ(failure(encapsulated(format, jpegBaseline, bytes)), corrupt);
            }
            // The whole picture still decodes.
            std::vector<float, SampleAllocator<float>> values;
            samples::Extremes extremes;
            EXPECT_EQ(FragmentDecoder::decode(good, width, height, samples::Affine{}, values, extremes),
                      FragmentDecoder::Outcome::decoded);
            EXPECT_EQ(failure(encapsulated(format, jpegBaseline, good)), "decoded");
        }
    }
    // A marker of no coding process, where damage put it in the header, is still damage.
    const std::string sound = jpegPicture(16, 8, 1, false);
    const std::string strayMarker = sound.substr(0, 2) + std::string("\xFF\x05", 2) + sound.substr(2);
    EXPECT_EQ(failure(encapsulated({.rows = 8, .columns = 16, .bitsAllocated = 8, .bitsStored = 8}, jpegBaseline,
                                   strayMarker)),
              corrupt);
    // A file cut inside its fragment, one that shrank before its fragment after it was read,
    // and a JPEG 2000 and a PNG cut short.
    const std::string whole = part10(fileMeta(jpegBaseline),
                                     pixelAttributes({.rows = 8, .columns = 16, .bitsAllocated = 8, .bitsStored = 8}) +
                                         encapsulatedPixelData({jpegPicture(16, 8, 1, false)}));
    EXPECT_EQ(failure(file(whole.substr(0, whole.size() - 30))), corrupt);
    const DICOMFile shrunk = file(whole);
    test::writeBytes(path(shrunk), whole.substr(0, static_cast<std::size_t>(shrunk.pixelOffset)));
    EXPECT_EQ(failure(shrunk), cutShort);
    std::vector<std::uint16_t> wide(64 * 48);
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::uint16_t>(i * 37);
    const std::string j2k = compressedPicture(64, 48, wide, true, ".j2k[lossless]");
    EXPECT_EQ(failure(encapsulated({.rows = 48, .columns = 64}, jpeg2000, j2k.substr(0, j2k.size() / 2))), corrupt);
    const std::string png = compressedPicture(64, 48, wide, true, ".png");
    EXPECT_EQ(
        failure(encapsulated({.rows = 48, .columns = 64}, "1.2.840.10008.1.2.4.99", png.substr(0, png.size() / 2))),
        corrupt);
}

TEST_F(DICOMPixelFiles, CompressedFragmentsOfAnotherKindOrSizeAreUnsupported) {
    const std::vector<std::uint16_t> grey(4 * 4, 100);
    const std::string jpeg = compressedPicture(4, 4, grey, false, ".jpg");
    // An RLE header: segment count and offsets, which no picture decoder opens.
    const std::string rleFragment = le32(1) + le32(64) + std::string(56, '\0') + std::string("\xFD\x64", 2);
    struct Case {
        PixelFormat format;
        std::string_view syntax;
        std::string fragment;
        std::string storage;
    };
    // Pictures of a kind libjpeg does not decode that begin as a JPEG does: JPEG-LS, whose frame
    // marker it does not know; a hierarchical JPEG (its DHP marker); a frame whose height
    // follows its scan (a DNL marker, a height of 0).
    const std::string jpegLS = jpegLSPicture(4, 4);
    const std::string hierarchical = std::string("\xFF\xD8\xFF\xDE\x00\x0B\x08\x00\x04\x00\x04\x01\x01\x11\x00", 15);
    const std::string heightAfterScan =
        std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x00\x00\x04\x01\x01\x11\x00", 15) +
        std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + std::string(8, '\0');
    const Case cases[] = {
        {{.rows = 8, .columns = 4, .bitsAllocated = 8}, jpegBaseline, jpeg, "JPEG"},
        {{.rows = 4, .columns = 4, .bitsAllocated = 8}, rle, rleFragment, "RLE-compressed data"},
        {{.rows = 4, .columns = 4}, "1.2.840.10008.1.2.4.70", "\xFF\xD8\xFF\xC3garbage", "lossless JPEG"},
        {{.rows = 4, .columns = 4, .bitsAllocated = 8}, jpegLSLossless, jpegLS, "JPEG-LS"},
        {{.rows = 4, .columns = 4, .bitsAllocated = 8}, jpegBaseline, jpegLS, "JPEG"},
        {{.rows = 4, .columns = 4, .bitsAllocated = 8}, "1.2.3", jpegLS, "transfer syntax 1.2.3"},
        {{.rows = 4, .columns = 4, .bitsAllocated = 8}, jpegBaseline, hierarchical, "JPEG"},
        {{.rows = 4, .columns = 4, .bitsAllocated = 8}, jpegBaseline, heightAfterScan, "JPEG"},
        {{.rows = 4, .columns = 4},
         jpeg2000,
         std::string("\x00\x00\x00\x0CjP  \r\n\x87\n", 12) + "garbage",
         "JPEG 2000"},
        {{.rows = 4, .columns = 4}, "1.2.3", "BM\x00\x00", "transfer syntax 1.2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure(encapsulated(c.format, c.syntax, c.fragment)), unsupported(c.storage)) << c.storage;
        // The same outcome where the general decoder is asked first.
        if (c.fragment.starts_with("\xFF\xD8")) {
            std::vector<float, SampleAllocator<float>> values;
            samples::Extremes extremes;
            EXPECT_EQ(FragmentDecoder::decode(c.fragment, c.format.columns, c.format.rows, samples::Affine{}, values,
                                              extremes),
                      FragmentDecoder::Outcome::notDecodable)
                << c.storage;
        }
    }
}

// In a fresh process the image library has not started; an empty fragment must not be the
// first thing that touches it.
[[noreturn]] void decodeAnEmptyFragmentAndExit() {
    std::vector<float, SampleAllocator<float>> values;
    samples::Extremes extremes;
    const auto outcome = FragmentDecoder::decode({}, 4, 4, samples::Affine{}, values, extremes);
    std::_Exit(outcome == FragmentDecoder::Outcome::notDecodable && values.empty() ? 0 : 1);
}

TEST(FragmentDecoder, AnEmptyFragmentBeforeAnythingElseIsNotDecodable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(decodeAnEmptyFragmentAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST(DICOMPixels, AutoWindowSpansThePercentilesOfTheSampledValues) {
    std::vector<float> sixteen(16, 5.0f);
    sixteen[0] = 0;
    sixteen[15] = 10;
    EXPECT_EQ(frame(sixteen).autoWindow(), (DICOMPixels::Window{5, 10}));

    // 17 values go through the histogram: with fewer than 100 samples it spans the bins of the
    // extremes, the top one read back through the float scale.
    auto seventeen = sixteen;
    seventeen.push_back(5);
    const auto window17 = frame(seventeen).autoWindow();
    EXPECT_NEAR(window17.center, 5, 1e-5);
    EXPECT_NEAR(window17.width, 10, 1e-5);
    EXPECT_NE(window17.width, 10);

    EXPECT_EQ(frame(std::vector<float>(40, -7.5f)).autoWindow(), (DICOMPixels::Window{-7.5, 1}));
    EXPECT_EQ(frame({3}).autoWindow(), (DICOMPixels::Window{3, 1}));

    // 1% outliers at both ends are left out of the window.
    std::vector<float> mostly(1000, 100.0f);
    for (int i = 0; i < 5; ++i) mostly[i] = 0, mostly[999 - i] = 1000;
    const auto window = frame(mostly).autoWindow();
    const double bin100 = 102 / static_cast<double>(1023.0f / 1000.0f);
    EXPECT_DOUBLE_EQ(window.center, bin100);
    EXPECT_EQ(window.width, 1);

    // From 200,000 values on, every step-th value is visited: the odd ones are never seen.
    std::vector<float> strided(400'000, 50.0f);
    for (std::size_t i = 1; i < strided.size(); i += 2) strided[i] = i % 4 == 1 ? 0.0f : 100.0f;
    const auto sampled = frame(strided).autoWindow();
    EXPECT_EQ(sampled.width, 1);
    EXPECT_NEAR(sampled.center, 50, 0.1);
    strided.resize(199'998);
    EXPECT_NEAR(frame(strided).autoWindow().width, 100, 0.2);
}

TEST(DICOMPixels, ImageAppliesTheLinearWindow) {
    const auto ct = frame({-160, 40, 240, 39, 41, std::numeric_limits<float>::quiet_NaN()});
    const auto image = ct.image(40, 400, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{0, 128, 255, 127, 128, 0}));
    EXPECT_EQ(ct.image(40, 400, true)->pixels, (std::vector<std::uint8_t>{255, 127, 0, 128, 127, 0}));

    // Width 1 or less: a step around the centre.
    const auto steep = frame({99, 100, 101});
    EXPECT_EQ(steep.image(100, 1, false)->pixels, (std::vector<std::uint8_t>{0, 255, 255}));
    EXPECT_EQ(steep.image(100, -5, false)->pixels, (std::vector<std::uint8_t>{0, 255, 255}));

    // MONOCHROME1 shows low values white unless inverted.
    const auto monochrome1 = frame({0, 1000}, true);
    EXPECT_EQ(monochrome1.image(500, 1000, false)->pixels, (std::vector<std::uint8_t>{255, 0}));
    EXPECT_EQ(monochrome1.image(500, 1000, true)->pixels, (std::vector<std::uint8_t>{0, 255}));

    // Rows of exactly `width` bytes, whole blocks and a remainder.
    DICOMPixels wide = frame(std::vector<float>(37 * 3, 0.0f));
    wide.width = 37;
    wide.height = 3;
    wide.values[36] = 1000;
    const auto rows = wide.image(500, 1000, false);
    EXPECT_EQ(rows->pixels.size(), 111u);
    EXPECT_EQ(rows->pixels[36], 255);
    EXPECT_EQ(rows->pixels[37], 0);
}

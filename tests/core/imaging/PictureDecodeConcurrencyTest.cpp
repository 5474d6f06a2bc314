// Damaged pictures of every kind Zelt reads, decoded on several threads at once: radiology
// frames (native, and each compressed kind the decoders take) and photos and scans. Each decode
// must end in a picture or a refusal, never in the end of the process; every whole seed, read
// by every decoding thread beside the others, must give its picture every time (the pages are
// read on several threads each, which must not lose rows to one another on a busy machine); and
// libvips's thread pool must never have run, since libvips 8.14 can abort the process when a
// decode fails inside it (an assertion in the pool's error handling).
//
// The decoding runs in a process of its own (a death test's child), which has no thread but the
// ones the decodes start: libvips starts its pool's workers ("libvips worker") on first use and
// keeps them, so any such thread left at the end shows that a decode went through the pool. The
// seed pictures are written by libvips, through its pool, in another child beforehand; both
// children find them in a folder named after the test's own process (their parent).
//
// Shared state between the decoding threads: the seeds (read-only once written) and the
// tallies, which are atomics; each thread writes only its own files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "ZeltCore/imaging/FragmentDecoder.hpp"
#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "ZeltCore/processing/ImageFile.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tests/support/DocumentFixtures.hpp"

using namespace zelt;
using namespace zelt::test::dicom;

namespace {

namespace fs = std::filesystem;

constexpr int decodingThreads = 4;

// Mutants of each seed in one run: a few hundred keep the normal run short (scripts/stress-tests
// repeats it); ZELT_TEST_PICTURE_MUTANTS asks for more.
int mutantsPerSeed() {
    const char* asked = std::getenv("ZELT_TEST_PICTURE_MUTANTS");
    const int count = asked ? std::atoi(asked) : 0;
    return count > 0 ? count : 60;
}

struct StressSeed {
    std::string name;  // the file name, whose extension is the kind's own
    bool dicom = false;
    bool mutated = true;  // false: read whole only, in every round (the pages, whose mutants would take long)
};

// Radiology frames first, then photos and scans.
const std::vector<StressSeed>& stressSeeds() {
    static const std::vector<StressSeed> seeds = {
        {"native16.dcm", true},    {"implicit8.dcm", true}, {"jpeg-grey.dcm", true},    {"jpeg-large.dcm", true},
        {"jpeg-colour.dcm", true}, {"jpeg2000.dcm", true},  {"png.dcm", true},          {"photo.jpg", false},
        {"turned.jpg", false},     {"large.jpg", false},    {"clear.png", false},       {"interlaced.png", false},
        {"grey.png", false},       {"pages.tif", false},    {"tiled.tif", false},       {"photo.heic", false},
        {"photo.webp", false},     {"photo.gif", false},    {"page.jpg", false, false}, {"page.png", false, false},
    };
    return seeds;
}

fs::path stressSeedFolder(pid_t owner) {
    return fs::temp_directory_path() / ("zelt-picture-seeds-" + std::to_string(owner));
}

std::string stressRead(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint16_t> stressGradient(int width, int height, int step) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>((i * step) % 65536);
    return samples;
}

// A photo written by libvips with `options` for its saver ("[interlace]"), read back as bytes.
std::string stressPhoto(const fs::path& folder, const std::string& name, const std::string& options,
                        int orientation = 0, int width = 40, int height = 30) {
    const fs::path file = folder / ("made-" + name);
    test::Picture picture = test::splitPicture(width, height, {230, 40, 30}, {30, 70, 220});
    if (name.starts_with("grey")) {
        test::Picture grey{picture.width, picture.height, 1, {}};
        for (std::size_t i = 0; i < picture.pixels.size(); i += 3) grey.pixels.push_back(picture.pixels[i]);
        picture = grey;
    } else if (name.ends_with(".png")) {
        // With transparency, which the thumbnail lays on white.
        test::Picture clear{picture.width, picture.height, 4, {}};
        for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
            clear.pixels.insert(clear.pixels.end(), {picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2],
                                                     static_cast<std::uint8_t>(i % 255)});
        }
        picture = clear;
    }
    test::writePicture(file.string() + options, picture, orientation);
    return stressRead(file);
}

std::string stressDicom(std::string_view syntax, const PixelFormat& format, const std::string& pixelData,
                        bool explicitVR = true) {
    return part10(fileMeta(syntax), pixelAttributes(format, explicitVR) + pixelData);
}

// Writes every seed (through libvips's thread pool: this runs in a child of its own) and exits.
[[noreturn]] void writeStressSeedsAndExit() {
    const fs::path folder = stressSeedFolder(getppid());
    fs::create_directories(folder);
    const auto put = [&](const std::string& name, const std::string& bytes) { test::writeBytes(folder / name, bytes); };

    const PixelFormat multiFrame{.rows = 16, .columns = 24, .frames = "8"};
    put("native16.dcm",
        stressDicom(explicitLittleEndian, multiFrame, nativePixelData(words(stressGradient(24, 16 * 8, 97)))));
    PixelFormat eight = multiFrame;
    eight.bitsAllocated = eight.bitsStored = 8;
    const std::vector<std::uint16_t> bytes = stressGradient(24, 16 * 8, 3);
    std::string eightBitPixels;
    for (const auto value : bytes) eightBitPixels += static_cast<char>(value & 0xFF);
    put("implicit8.dcm", stressDicom(implicitLittleEndian, eight, nativePixelData(eightBitPixels, false), false));

    const PixelFormat grey{.rows = 16, .columns = 24, .bitsAllocated = 8, .bitsStored = 8};
    put("jpeg-grey.dcm",
        stressDicom(jpegBaseline, grey,
                    encapsulatedPixelData({compressedPicture(24, 16, stressGradient(24, 16, 7), false, ".jpg")})));
    put("jpeg-large.dcm",
        stressDicom(jpegBaseline, {.rows = 160, .columns = 192, .bitsAllocated = 8, .bitsStored = 8},
                    encapsulatedPixelData({compressedPicture(192, 160, stressGradient(192, 160, 3), false, ".jpg")})));
    PixelFormat colour{.rows = 120, .columns = 160, .bitsAllocated = 8, .bitsStored = 8};
    colour.samplesPerPixel = 3;
    colour.photometric = "YBR_FULL_422";
    put("jpeg-colour.dcm", stressDicom(jpegBaseline, colour,
                                       encapsulatedPixelData({stressPhoto(folder, "fragment.jpg", "", 0, 160, 120)})));
    const PixelFormat sixteen{.rows = 16, .columns = 24};
    put("jpeg2000.dcm",
        stressDicom(
            jpeg2000, sixteen,
            encapsulatedPixelData({compressedPicture(24, 16, stressGradient(24, 16, 251), true, ".j2k[lossless]")})));
    put("png.dcm",
        stressDicom("1.2.840.10008.1.2.4.99", {.rows = 16, .columns = 24, .bitsStored = 12},
                    encapsulatedPixelData({compressedPicture(24, 16, stressGradient(24, 16, 5), false, ".png")})));

    put("photo.jpg", stressPhoto(folder, "photo.jpg", ""));
    put("turned.jpg", stressPhoto(folder, "turned.jpg", "[interlace]", 6));
    put("large.jpg", stressPhoto(folder, "large.jpg", "", 6, 240, 180));
    put("clear.png", stressPhoto(folder, "clear.png", ""));
    put("interlaced.png", stressPhoto(folder, "interlaced.png", "[interlace]"));
    put("grey.png", stressPhoto(folder, "grey.png", ""));
    // Narrow pages of several bands of the tile reading's strips.
    put("page.jpg", stressPhoto(folder, "page.jpg", "", 0, 96, 960));
    put("page.png", stressPhoto(folder, "page.png", "", 0, 96, 960));
    put("pages.tif", test::tiffBytes({{.width = 24, .height = 16, .colour = {200, 10, 10}},
                                      {.width = 16, .height = 24, .colour = {10, 10, 200}}}));
    put("tiled.tif", stressPhoto(folder, "tiled.tif", "[tile,tile-width=16,tile-height=16,compression=jpeg]", 3));
    put("photo.heic", stressPhoto(folder, "photo.heic", ""));
    put("photo.webp", stressPhoto(folder, "photo.webp", "", 8));
    put("photo.gif", stressPhoto(folder, "photo.gif", ""));
    std::_Exit(0);
}

// Damage of the kinds that files meet: bits flipped, runs overwritten, deleted or repeated, the
// end cut off. Most of it falls after `from` (the pixel data of a DICOM file, past the first
// bytes of a photo), so that the decoders, not only the parsers, meet it.
std::string stressMutant(const std::string& seed, std::size_t from, std::mt19937& random) {
    std::string bytes = seed;
    const auto position = [&] {
        const std::size_t start =
            std::uniform_int_distribution<int>(0, 9)(random) == 0 ? 0 : std::min(from, bytes.size() - 1);
        return std::uniform_int_distribution<std::size_t>(start, bytes.size() - 1)(random);
    };
    const auto anyByte = [&] { return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)); };
    const int edits = std::uniform_int_distribution<int>(1, 4)(random);
    for (int edit = 0; edit < edits && bytes.size() > 2; ++edit) {
        const std::size_t at = position();
        const std::size_t run =
            std::min<std::size_t>(std::uniform_int_distribution<std::size_t>(1, 48)(random), bytes.size() - at);
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
            break;
        case 1:
            for (std::size_t i = 0; i < run; ++i) bytes[at + i] = anyByte();
            break;
        case 2:
            bytes.replace(at, run, run, std::uniform_int_distribution<int>(0, 1)(random) ? '\xFF' : '\0');
            break;
        case 3:
            bytes.erase(at, run);
            break;
        case 4:
            bytes.insert(at, bytes.substr(at, run));
            break;
        default:
            bytes.resize(std::max<std::size_t>(at, 1));
            break;
        }
    }
    return bytes;
}

std::size_t stressDamageFrom(const StressSeed& seed, const std::string& bytes) {
    if (!seed.dicom) return std::min<std::size_t>(bytes.size() / 8, 24);
    const std::size_t pixelData = bytes.find(std::string("\xE0\x7F\x10\x00", 4));
    return pixelData == std::string::npos ? 0 : pixelData;
}

// Reads the file as the viewer and the page preparation do; true when a picture came out. For a
// `whole` seed, only when every read gave its picture: a refusal of it is a fault.
bool stressDecode(const StressSeed& seed, const fs::path& file, bool whole = false) {
    bool pictured = false;
    if (seed.dicom) {
        const std::optional<DICOMFile> dicom = DICOMFile::read(file);
        if (!dicom) return false;
        // Every frame of a compressed file shows its first fragment: one decode says it all.
        const std::vector<std::int64_t> frames =
            dicom->encapsulated ? std::vector<std::int64_t>{0} : std::vector<std::int64_t>{0, 1, 7};
        for (const std::int64_t frame : frames) {
            try {
                const DICOMPixels pixels = dicom->pixels(frame);
                const DICOMPixels::Window window = pixels.autoWindow();
                const bool image = pixels.image(window.center, window.width, false).has_value();
                if (whole && !image) return false;
                pictured = image || pictured;
            } catch (const DICOMFile::DecodeError&) {
                if (whole) return false;
            }
        }
        return pictured;
    }
    const std::optional<ImageFile> image = ImageFile::open(file);
    if (!image) return false;
    for (int index = 0; index < std::min(image->frameCount(), 2); ++index) {
        // A frame cut short or corrupt is refused in words.
        try {
            const bool thumbnail = image->thumbnail(index, 20).has_value();
            // At full size the larger pictures take several tiles, read on several threads.
            const bool screen = image->screenImage(index, 4096).has_value();
            if (whole && !(thumbnail && screen)) return false;
            pictured = thumbnail || screen || pictured;
        } catch (const DamagedPictureError&) {
            if (whole) return false;
        }
    }
    return pictured;
}

int libvipsWorkers() {
    int found = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string name = stressRead(task.path() / "comm");
        if (name.starts_with("libvips worker")) ++found;
    }
    return found;
}

// Decodes every seed whole, then on several threads every seed whole again and mutants of every
// seed, and exits with 0 when all went well: 2 when a whole seed gave no picture, 1 when a
// decode threw anything but its refusal, 3 when libvips's thread pool ran.
[[noreturn]] void decodeStressMutantsAndExit() {
    const fs::path folder = stressSeedFolder(getppid());
    const std::vector<StressSeed>& seeds = stressSeeds();
    std::vector<std::string> seedBytes;
    for (const StressSeed& seed : seeds) {
        seedBytes.push_back(stressRead(folder / seed.name));
        if (seedBytes.back().empty() || !stressDecode(seed, folder / seed.name, true)) {
            std::fprintf(stderr, "the whole seed %s gave no picture\n", seed.name.c_str());
            std::_Exit(2);
        }
    }
    const unsigned base = std::random_device{}();
    const int mutants = mutantsPerSeed();
    std::fprintf(stderr, "%d mutants of each seed, from random seed %u\n", mutants, base);

    std::atomic<int> pictured = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> thrown = 0;
    std::atomic<int> wholeRefused = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < decodingThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(base + static_cast<unsigned>(t));
            for (const StressSeed& seed : seeds) {
                try {
                    if (!stressDecode(seed, folder / seed.name, true) && wholeRefused++ == 0) {
                        std::fprintf(stderr, "the whole seed %s gave no picture beside the others\n",
                                     seed.name.c_str());
                    }
                } catch (const std::exception& error) {
                    if (thrown++ == 0) std::fprintf(stderr, "%s threw: %s\n", seed.name.c_str(), error.what());
                }
            }
            // The kinds take turns, so that different decoders run at the same time.
            for (int round = t; round < mutants; round += decodingThreads) {
                for (std::size_t k = 0; k < seeds.size(); ++k) {
                    const StressSeed& seed = seeds[k];
                    if (!seed.mutated) {
                        // The pages are read whole in every round, beside the other threads' mutants.
                        try {
                            if (!stressDecode(seed, folder / seed.name, true) && wholeRefused++ == 0) {
                                std::fprintf(stderr, "the whole seed %s gave no picture in round %d\n",
                                             seed.name.c_str(), round);
                            }
                        } catch (const std::exception& error) {
                            if (thrown++ == 0) std::fprintf(stderr, "%s threw: %s\n", seed.name.c_str(), error.what());
                        }
                        continue;
                    }
                    const fs::path file = folder / ("thread" + std::to_string(t) + "-" + seed.name);
                    test::writeBytes(file, stressMutant(seedBytes[k], stressDamageFrom(seed, seedBytes[k]), random));
                    try {
                        ++(stressDecode(seed, file) ? pictured : refused);
                    } catch (const std::exception& error) {
                        if (thrown++ == 0) std::fprintf(stderr, "%s threw: %s\n", seed.name.c_str(), error.what());
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::fprintf(stderr, "%d mutants gave a picture, %d were refused, %d threw; %d reads of whole seeds gave none\n",
                 pictured.load(), refused.load(), thrown.load(), wholeRefused.load());
    if (thrown > 0) std::_Exit(1);
    if (wholeRefused > 0) std::_Exit(2);
    if (const int workers = libvipsWorkers(); workers > 0) {
        std::fprintf(stderr, "libvips's thread pool ran: %d worker threads\n", workers);
        std::_Exit(3);
    }
    std::_Exit(0);
}

}  // namespace

TEST(PictureDecodeConcurrency, DamagedPicturesOfEveryKindEndInAPictureOrARefusalWithoutTheThreadPool) {
#if defined(__SANITIZE_THREAD__)
    // libvips, GLib and the codecs are not instrumented: their threads hand memory over through
    // locks ThreadSanitizer does not see (the seed writer's use of the thread pool above all), so
    // it reports races inside them, not in Zelt; what this test looks for is outside its reach.
    GTEST_SKIP() << "not under ThreadSanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both statements run in children, which find the seeds beside this process's id.
    EXPECT_EXIT(writeStressSeedsAndExit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(decodeStressMutantsAndExit(), ::testing::ExitedWithCode(0), "");
    std::error_code ignored;
    fs::remove_all(stressSeedFolder(getpid()), ignored);
}

// One fragment read by several threads at once gives what one thread gives: the same values and
// the same extremes, each thread's tiles merged into them, none lost to another thread's. The
// picture is rising down the picture, its lowest value in a middle strip and its highest in the
// last: every strip's extremes matter until the last is merged. Written without libvips, so
// that only the decoding runs, also under ThreadSanitizer.
TEST(FragmentDecodeConcurrency, SeveralThreadsReadingOneFragmentGiveWhatOneThreadGives) {
    constexpr int width = 256;
    constexpr int height = 384;
    std::vector<std::uint16_t> stored(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint16_t>(1000 + i / 8 + i % 7);
    stored[stored.size() / 2 + 3] = 5;
    stored[stored.size() - 2] = 65000;
    const std::string bytes = test::plainPNG(width, height, stored);

    std::vector<float, SampleAllocator<float>> alone;
    samples::Extremes aloneExtremes;
    ASSERT_EQ(FragmentDecoder::decode(bytes, width, height, samples::Affine{}, alone, aloneExtremes),
              FragmentDecoder::Outcome::decoded);
    EXPECT_EQ(aloneExtremes.minimum, 5.0f);
    EXPECT_EQ(aloneExtremes.maximum, 65000.0f);
    EXPECT_EQ(alone[stored.size() / 2 + 3], 5.0f);
    for (int round = 0; round < 8; ++round) {
        std::vector<float, SampleAllocator<float>> together;
        samples::Extremes togetherExtremes;
        ASSERT_EQ(FragmentDecoder::decode(bytes, width, height, samples::Affine{}, together, togetherExtremes, 4),
                  FragmentDecoder::Outcome::decoded);
        EXPECT_TRUE(together == alone);
        EXPECT_EQ(togetherExtremes.minimum, aloneExtremes.minimum);
        EXPECT_EQ(togetherExtremes.maximum, aloneExtremes.maximum);
    }
}

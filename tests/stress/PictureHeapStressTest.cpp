// Sound and damaged pictures of every kind Zelt reads, decoded on several threads at once as the
// app decodes them (page preparation, thumbnails, the picture view, radiology frames and their
// windows), with glibc's heap checks made strict: every chunk freed goes to the shared bins,
// where a chunk freed twice or written after its free ends the process, and every allocation and
// free is filled with a pattern, so that memory read after its free gives nonsense at once.
//
// The decoding runs in a child that GoogleTest starts anew from this executable (the
// "threadsafe" style of its death tests), so that the heap settings, which glibc reads only when
// a process starts, hold there. A run decodes the mix ZELT_TEST_PICTURE_HEAP_ROUNDS times (once
// by default, so that a suite run stays short), the files whose names hold
// ZELT_TEST_PICTURE_HEAP_ONLY where it is set, on ZELT_TEST_PICTURE_HEAP_THREADS threads (4);
// scripts/stress-tests repeats it:
//
//   ZELT_TEST_PICTURE_HEAP_ROUNDS=50 scripts/stress-tests --build release -L PictureHeapStress
//
// Shared state between the decoding threads: the pictures' files (written before the threads
// start, read-only after) and the tallies, which are atomics.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "ZeltCore/processing/ImageFile.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tests/support/DocumentFixtures.hpp"

using namespace zelt;
using namespace zelt::test::dicom;

namespace {

namespace fs = std::filesystem;

// Decodes of each tiny photo in a round: ten, one under AddressSanitizer (which replaces glibc's
// heap and makes every decode several times slower).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t tinyRepeats = 1;
#else
constexpr std::size_t tinyRepeats = 10;
#endif

// A knob of the environment, or `otherwise` where it is not a positive number.
int heapKnob(const char* name, int otherwise) {
    const char* asked = std::getenv(name);
    const int value = asked ? std::atoi(asked) : 0;
    return value > 0 ? value : otherwise;
}

std::vector<std::uint16_t> heapGradient(int width, int height, int step) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>((i * step) % 65536);
    return samples;
}

// The mix: the camera files (sound ones with their quirks, and cut or corrupt ones), tiny photos,
// and radiology files, native and JPEG, whole and cut short. Written through libvips's pool,
// which is sound for pictures libvips made itself.
std::vector<fs::path> writeHeapMix(const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<fs::path> files;
    const auto put = [&](const std::string& name, const std::string& bytes) {
        files.push_back(folder / name);
        test::writeBytes(files.back(), bytes);
    };
    for (const test::PictureFile& picture : test::cameraPictures()) put(picture.name, picture.bytes);
    // Tiny ones, whose decodes are mostly the building and freeing of their resizing pipelines,
    // where the heap was damaged most often.
    const test::Picture split = test::splitPicture(36, 26, {230, 40, 30}, {30, 70, 220});
    for (const char* name : {"tiny.png", "tiny.jpg"}) {
        test::writePicture(folder / name, split);
        files.insert(files.end(), tinyRepeats, folder / name);
    }
    const PixelFormat frames{.rows = 48, .columns = 64, .frames = "3"};
    const std::string native = part10(fileMeta(explicitLittleEndian),
                                      pixelAttributes(frames) + nativePixelData(words(heapGradient(64, 48 * 3, 97))));
    const PixelFormat grey{.rows = 120, .columns = 160, .bitsAllocated = 8, .bitsStored = 8};
    const std::string jpeg =
        part10(fileMeta(jpegBaseline),
               pixelAttributes(grey) +
                   encapsulatedPixelData({compressedPicture(160, 120, heapGradient(160, 120, 3), false, ".jpg")}));
    put("native.dcm", native);
    put("native-cut.dcm", native.substr(0, native.size() * 2 / 3));
    put("jpeg.dcm", jpeg);
    put("jpeg-cut.dcm", jpeg.substr(0, jpeg.size() * 3 / 4));
    return files;
}

// The files whose names hold ZELT_TEST_PICTURE_HEAP_ONLY ("tiny", ".dcm"), or all of them.
std::vector<fs::path> heapChosen(const std::vector<fs::path>& files) {
    const char* only = std::getenv("ZELT_TEST_PICTURE_HEAP_ONLY");
    if (!only || !*only) return files;
    std::vector<fs::path> chosen;
    for (const fs::path& file : files) {
        if (file.filename().string().find(only) != std::string::npos) chosen.push_back(file);
    }
    return chosen;
}

// Reads `file` as the app does; true when any picture came out.
bool decodeAsTheAppDoes(const fs::path& file) {
    bool pictured = false;
    if (file.extension() == ".dcm") {
        const std::optional<DICOMFile> dicom = DICOMFile::read(file);
        if (!dicom) return false;
        for (const std::int64_t frame : {0, 2}) {
            try {
                const DICOMPixels pixels = dicom->pixels(frame);
                const DICOMPixels::Window window = pixels.autoWindow();
                pictured = pixels.image(window.center, window.width, false).has_value() || pictured;
                pictured = pixels.image(window.center / 2, window.width * 3, true).has_value() || pictured;
            } catch (const DICOMFile::DecodeError&) {
            }
        }
        return pictured;
    }
    const std::optional<ImageFile> image = ImageFile::open(file);
    if (!image) return false;
    for (int index = 0; index < std::min(image->frameCount(), 2); ++index) {
        try {
            (void)image->orientedSize(index);
            // Each long side builds its own resizing pipeline, torn down when it is done.
            for (const int longSide : {5, 11, 17, 96, 160})
                pictured = image->thumbnail(index, longSide).has_value() || pictured;
            pictured = image->screenImage(index, 97).has_value() || pictured;
        } catch (const DamagedPictureError&) {
        }
    }
    return pictured;
}

// Decodes the mix on several threads, each in an order of its own, and exits with 0 when every
// decode ended in a picture or a refusal (1 when one threw anything else or no file was chosen).
[[noreturn]] void decodeHeapMixAndExit() {
    const fs::path folder = fs::temp_directory_path() / ("zelt-picture-heap-" + std::to_string(getpid()));
    const std::vector<fs::path> files = heapChosen(writeHeapMix(folder));
    const int rounds = heapKnob("ZELT_TEST_PICTURE_HEAP_ROUNDS", 1);
    const int heapThreads = heapKnob("ZELT_TEST_PICTURE_HEAP_THREADS", 4);
    std::atomic<int> pictured = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> thrown = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < heapThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                for (std::size_t k = 0; k < files.size(); ++k) {
                    const fs::path& file = files[(k * (2 * t + 1) + static_cast<std::size_t>(t)) % files.size()];
                    try {
                        ++(decodeAsTheAppDoes(file) ? pictured : refused);
                    } catch (const std::exception& error) {
                        if (thrown++ == 0) std::fprintf(stderr, "%s threw: %s\n", file.c_str(), error.what());
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    std::fprintf(stderr, "%d rounds of %zu files on %d threads: %d gave a picture, %d were refused, %d threw\n", rounds,
                 files.size(), heapThreads, pictured.load(), refused.load(), thrown.load());
    std::_Exit(thrown > 0 || files.empty() ? 1 : 0);
}

// Sets an environment variable for the life of a test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

}  // namespace

TEST(PictureHeapStress, PicturesDecodedOnSeveralThreadsUnderStrictHeapChecksLeaveTheHeapWhole) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "libvips and its codecs are not instrumented for ThreadSanitizer";
#endif
    // No per-thread cache in front of the shared bins, and every chunk filled on its way in and out.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const ScopedVariable strictBins(
        "GLIBC_TUNABLES", (tunables && *tunables ? std::string(tunables) + ":" : "") + "glibc.malloc.tcache_count=0");
    const ScopedVariable perturb("MALLOC_PERTURB_", "165");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(decodeHeapMixAndExit(), ::testing::ExitedWithCode(0), "");
}

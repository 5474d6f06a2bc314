// Photos and scans cut short or corrupt beside sound ones with the quirks that camera and editor
// files carry: Zelt reads each whole or refuses it in words exactly where libvips's own decode,
// with the tolerance Zelt opens pictures with, reads or refuses it; and what it reads is
// libvips's picture. Decoded on several threads at once.
//
// libvips's own decodes run in a child process (a death test's), beside the files it writes
// there: they go through its thread pool, which this process keeps out of (see VipsInline). The
// child finds its folder by the id of this process, its parent.
//
// Shared between the decoding threads: the files and the reference (read-only once read), and
// the list of mismatches, behind a mutex.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "ZeltCore/processing/ImageFile.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DocumentFixtures.hpp"

namespace zelt {
namespace {

namespace fs = std::filesystem;

fs::path folderOf(pid_t owner) { return fs::temp_directory_path() / ("zelt-picture-damage-" + std::to_string(owner)); }

// Writes the files and, beside them, a line for each: its name, whether it was made damaged,
// and libvips's verdict ("refused", or the means of red, green and blue); then exits.
[[noreturn]] void writePicturesAndLibvipsVerdictsAndExit() {
    const fs::path folder = folderOf(getppid());
    fs::create_directories(folder);
    std::ofstream verdicts(folder / "verdicts.txt");
    for (const test::PictureFile& picture : test::cameraPictures()) {
        test::writeBytes(folder / picture.name, picture.bytes);
        const auto means = test::libvipsMeans(folder / picture.name);
        verdicts << picture.name << ' ' << picture.damaged;
        if (means) {
            verdicts << ' ' << (*means)[0] << ' ' << (*means)[1] << ' ' << (*means)[2] << '\n';
        } else {
            verdicts << " refused\n";
        }
    }
    verdicts.close();
    std::_Exit(verdicts ? 0 : 1);
}

using Means = std::optional<std::array<double, 3>>;

Means meansOf(const std::uint8_t* pixels, std::size_t count, int size, int red) {
    std::array<double, 3> sums{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* pixel = pixels + i * static_cast<std::size_t>(size);
        sums[0] += pixel[red];
        sums[1] += pixel[1];
        sums[2] += pixel[2 - red];
    }
    for (double& sum : sums) sum /= static_cast<double>(count);
    return sums;
}

// What Zelt makes of the file: the means of its page or its screen picture, at full size;
// nothing when it refused the picture as damaged, or could not open the file at all (a TIFF cut
// before its directory: page preparation calls it unreadable). Anything else is a failure.
Means zeltMeans(const fs::path& file, bool screen) {
    const std::optional<ImageFile> image = ImageFile::open(file);
    if (!image) return std::nullopt;
    try {
        if (screen) {
            const std::optional<ScreenImage> shown = image->screenImage(0, 100'000);
            if (!shown) throw std::runtime_error("no screen picture and no refusal");
            return meansOf(shown->pixels.get(), static_cast<std::size_t>(shown->width) * shown->height, 4, 2);
        }
        const std::optional<RGBImage> page = image->thumbnail(0, 100'000);
        if (!page) throw std::runtime_error("no page and no refusal");
        return meansOf(page->pixels.data(), static_cast<std::size_t>(page->width) * page->height, 3, 0);
    } catch (const DamagedPictureError& refusal) {
        const std::string words =
            "The picture in " + file.filename().string() + " is damaged: its data is cut short or corrupt";
        if (refusal.what() != words) throw std::runtime_error(std::string("refused as \"") + refusal.what() + "\"");
        return std::nullopt;
    }
}

std::string describe(const Means& means) {
    if (!means) return "refused";
    std::ostringstream text;
    text << (*means)[0] << ' ' << (*means)[1] << ' ' << (*means)[2];
    return text.str();
}

TEST(PictureDamage, WhatLibvipsRefusesIsRefusedInWordsAndWhatItReadsIsItsPictureOnSeveralThreads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writePicturesAndLibvipsVerdictsAndExit(), ::testing::ExitedWithCode(0), "");
    const fs::path folder = folderOf(getpid());
    struct Made {
        std::string name;
        Means libvips;
    };
    std::vector<Made> made;
    std::ifstream verdicts(folder / "verdicts.txt");
    for (std::string line; std::getline(verdicts, line);) {
        std::istringstream words(line);
        Made picture;
        bool damaged = false;
        std::string first;
        words >> picture.name >> damaged >> first;
        if (first != "refused") {
            std::array<double, 3> means{std::stod(first), 0, 0};
            words >> means[1] >> means[2];
            picture.libvips = means;
        }
        // libvips itself reads every sound file of this set and refuses every damaged one.
        EXPECT_EQ(picture.libvips.has_value(), !damaged) << picture.name;
        made.push_back(std::move(picture));
    }
    ASSERT_GE(made.size(), 20u);

    constexpr int threads = 4;
    std::mutex lock;
    std::vector<std::string> mismatches;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            // Each thread starts elsewhere in the list, so that different decoders run at once.
            for (std::size_t n = 0; n < made.size(); ++n) {
                const Made& picture = made[(n + static_cast<std::size_t>(t) * 5) % made.size()];
                const std::string& name = picture.name;
                for (const bool screen : {false, true}) {
                    std::string mismatch;
                    try {
                        const Means zelt = zeltMeans(folder / name, screen);
                        const Means& expected = picture.libvips;
                        bool same = zelt.has_value() == expected.has_value();
                        for (std::size_t band = 0; same && zelt && band < 3; ++band) {
                            same = std::abs((*zelt)[band] - (*expected)[band]) < 1.0;
                        }
                        if (!same) mismatch = "gave " + describe(zelt) + ", libvips " + describe(expected);
                    } catch (const std::exception& error) {
                        mismatch = error.what();
                    }
                    if (!mismatch.empty()) {
                        const std::lock_guard guard(lock);
                        mismatches.push_back(name + (screen ? " (screen): " : " (page): ") + mismatch);
                    }
                }
            }
        });
    }
    for (std::thread& thread : running) thread.join();
    for (const std::string& mismatch : mismatches) ADD_FAILURE() << mismatch;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace zelt

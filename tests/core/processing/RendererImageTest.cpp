#include "ZeltCore/processing/ImageFile.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelt {
namespace {

using test::Colour;

constexpr Colour red{255, 0, 0};
constexpr Colour green{0, 255, 0};
constexpr Colour blue{0, 0, 255};
constexpr Colour white{255, 255, 255};
constexpr Colour yellow{255, 255, 0};

class RendererImageTest : public ::testing::Test {
protected:
    test::Picture onlyPage(const std::filesystem::path& file) {
        const std::vector<PreparedPage> pages = Renderer::prepare(file, FileType::image, {});
        EXPECT_EQ(pages.size(), 1u);
        if (pages.empty() || !pages[0].jpeg) return {};
        EXPECT_EQ(pages[0].number, 1);
        EXPECT_FALSE(pages[0].text);
        EXPECT_FALSE(pages[0].textLayer);
        return test::decodePicture(*pages[0].jpeg);
    }

    test::TempDir dir;
};

TEST_F(RendererImageTest, TheStoredOrientationIsApplied) {
    // Stored 40 wide, red left and blue right; orientation 6 shows it turned clockwise.
    const auto file = dir / "photo.jpg";
    test::writePicture(file, test::splitPicture(40, 20, red, blue), 6);
    const test::Picture shown = onlyPage(file);
    ASSERT_EQ(shown.width, 20);
    ASSERT_EQ(shown.height, 40);
    EXPECT_TRUE(test::closeTo(shown.at(10, 5), red));
    EXPECT_TRUE(test::closeTo(shown.at(10, 34), blue));
}

// Every EXIF orientation, on a JPEG and a WebP stored 40 × 20 with four coloured quarters: the
// page and the screen's picture show it upright, as the standard turns or mirrors it.
TEST_F(RendererImageTest, EveryStoredOrientationIsTurnedUpright) {
    test::Picture quarters{40, 20, 3, {}};
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const Colour c = y < 10 ? (x < 20 ? red : green) : (x < 20 ? blue : yellow);
            quarters.pixels.insert(quarters.pixels.end(), {c.r, c.g, c.b});
        }
    }
    struct Case {
        int orientation;
        Colour topLeft, topRight, bottomLeft;  // the quarters shown there
    };
    const Case cases[] = {
        {1, red, green, blue}, {2, green, red, yellow}, {3, yellow, blue, green}, {4, blue, yellow, red},
        {5, red, blue, green}, {6, blue, red, yellow},  {7, yellow, green, blue}, {8, green, yellow, red},
    };
    // A WebP's pixels come from libwebp, its orientation from libvips's reading of the header.
    for (const std::string kind : {".jpg", ".webp"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.orientation) + kind);
            const auto file = dir / ("turned" + std::to_string(c.orientation) + kind);
            test::writePicture(file, quarters, c.orientation);
            const bool turned = c.orientation >= 5;
            const int width = turned ? 20 : 40;
            const int height = turned ? 40 : 20;

            const test::Picture page = onlyPage(file);
            ASSERT_EQ(page.width, width);
            ASSERT_EQ(page.height, height);
            EXPECT_TRUE(test::closeTo(page.at(width / 4, height / 4), c.topLeft));
            EXPECT_TRUE(test::closeTo(page.at(width * 3 / 4, height / 4), c.topRight));
            EXPECT_TRUE(test::closeTo(page.at(width / 4, height * 3 / 4), c.bottomLeft));

            const std::optional<ScreenImage> screen = ImageFile::open(file)->screenImage(0, 40);
            ASSERT_TRUE(screen);
            ASSERT_EQ(screen->width, width);
            ASSERT_EQ(screen->height, height);
            const auto shown = [&](int x, int y) {
                const std::uint8_t* bgrx = screen->pixels.get() + (static_cast<std::size_t>(y) * width + x) * 4;
                return Colour{bgrx[2], bgrx[1], bgrx[0]};
            };
            EXPECT_TRUE(test::closeTo(shown(width / 4, height / 4), c.topLeft));
            EXPECT_TRUE(test::closeTo(shown(width * 3 / 4, height / 4), c.topRight));
            EXPECT_TRUE(test::closeTo(shown(width / 4, height * 3 / 4), c.bottomLeft));
        }
    }
}

TEST_F(RendererImageTest, LargePicturesShrinkToTheLongSideSmallOnesStay) {
    const auto large = dir / "large.jpg";
    test::writePicture(large, test::splitPicture(3000, 1500, red, blue));
    const test::Picture shrunk = onlyPage(large);
    EXPECT_EQ(shrunk.width, 2048);
    EXPECT_EQ(shrunk.height, 1024);

    const auto small = dir / "small.png";
    test::writePicture(small, test::splitPicture(64, 32, red, blue));
    const test::Picture kept = onlyPage(small);
    EXPECT_EQ(kept.width, 64);
    EXPECT_EQ(kept.height, 32);
}

TEST_F(RendererImageTest, TransparencyIsLaidOnWhite) {
    const auto file = dir / "clear.png";
    test::Picture clear{4, 4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0)};
    test::writePicture(file, clear);
    EXPECT_TRUE(test::closeTo(onlyPage(file).at(2, 2), white));
}

TEST_F(RendererImageTest, EveryFrameOfAMultiPageTIFFIsAPage) {
    const auto file = dir / "scan.tif";
    test::writeBytes(file, test::tiffBytes({{.colour = red}, {.colour = green}, {.colour = blue}}));
    EXPECT_EQ(Renderer::pageCount(file, FileType::image, {}), 3);

    const auto pages = Renderer::prepare(file, FileType::image, {});
    ASSERT_EQ(pages.size(), 3u);
    const Colour expected[] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i].number, i + 1);
        ASSERT_TRUE(pages[i].jpeg);
        EXPECT_TRUE(test::closeTo(test::decodePicture(*pages[i].jpeg).at(4, 4), expected[i])) << i;
    }
}

// A frame left out would make a document of fewer pages than its file holds: the preparation
// fails instead, naming the frame.
TEST_F(RendererImageTest, AFrameThatCannotBeDecodedFailsThePreparationNamingIt) {
    // The second frame claims 30000 x 30000 pixels but carries the data of 8 x 8.
    const auto file = dir / "scan.tiff";
    test::writeBytes(file, test::tiffBytes({{.colour = red}, {.colour = green, .claimedSide = 30000}, {.colour = blue}}));
    try {
        Renderer::prepare(file, FileType::image, {});
        ADD_FAILURE() << "prepared";
    } catch (const RenderError& error) {
        EXPECT_EQ(error.kind(), RenderError::Kind::unreadable);
        EXPECT_EQ(error.what(), std::string("Cannot read page 2 of scan.tiff: the picture is too large to read "
                                            "(30000 \u00D7 30000 pixels)"));
    }
    EXPECT_EQ(Renderer::pageCount(file, FileType::image, {}), 3);
}

TEST_F(RendererImageTest, APictureWhoseHeaderClaimsMoreThanTheBoundIsNotDecoded) {
    // A tiny JPEG whose frame header is rewritten to claim 20000 x 20000 pixels; the decoder
    // would happily fill that in from the few bytes there are.
    const auto file = dir / "claim.jpg";
    test::writePicture(file, test::splitPicture(16, 16, red, blue));
    std::string bytes = *readFile(file);
    const std::size_t frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    for (const std::size_t at : {frame + 5, frame + 7}) {
        bytes[at] = static_cast<char>(20000 >> 8);
        bytes[at + 1] = static_cast<char>(20000 & 0xFF);
    }
    test::writeBytes(file, bytes);
    EXPECT_THROW(Renderer::prepare(file, FileType::image, {}), RenderError);
    EXPECT_EQ(Renderer::pageCount(file, FileType::image, {}), 1);
}

TEST_F(RendererImageTest, HEICPhotosAreRead) {
    const auto file = dir / "photo.heic";
    try {
        test::writePicture(file, test::splitPicture(64, 32, red, blue));
    } catch (const std::exception& error) {
        GTEST_SKIP() << "no HEIC encoder here: " << error.what();
    }
    const test::Picture shown = onlyPage(file);
    EXPECT_EQ(shown.width, 64);
    EXPECT_EQ(shown.height, 32);
    EXPECT_EQ(Renderer::pageCount(file, FileType::image, {}), 1);
}

TEST_F(RendererImageTest, FilesNoAcceptedDecoderReadsAreUnreadable) {
    // Garbage, and a PDF under a picture's name: libvips could read the latter with its
    // PDF loader, which page preparation does not let near photos.
    const auto garbage = dir / "photo.jpg";
    test::writeBytes(garbage, "not a picture");
    const auto disguised = dir / "photo.png";
    test::writeBytes(disguised, test::pdfBytes({{}}));
    // A file gone meanwhile says so, as a text file does.
    for (const auto& file : {garbage, disguised, dir / "gone.jpg"}) {
        try {
            Renderer::prepare(file, FileType::image, {});
            ADD_FAILURE() << "expected RenderError for " << file;
        } catch (const RenderError& error) {
            const std::string why = file.filename() == "gone.jpg" ? ": it is no longer there" : "";
            EXPECT_EQ(error.what(), "Cannot read " + file.filename().string() + why);
        }
        EXPECT_EQ(Renderer::pageCount(file, FileType::image, {}), std::nullopt);
    }
}

// Pictures thin on one side, each in every format Zelt reads, at the long sides the page
// preparation and the screens ask for. libjpeg reduces a JPEG while decoding it by 1/2, 1/4 or
// 1/8, and libvips rounds the result down: a reduction chosen by the long side alone left the
// short side no row, and libvips 8.14 asserted on that and ended the process.
struct ThinPicture {
    int width;
    int height;
    int longSide;
};
constexpr ThinPicture thinPictures[] = {
    {1000, 1, 160}, {2000, 5, 160}, {2000, 5, 240},  {2000, 7, 160},
    {2000, 8, 160}, {1, 1000, 400}, {16, 1200, 160}, {3000, 2, 2048},
};

// Whether `width` × `height` has the shape of `thin` brought down to `longest` at most on its long
// side and at least `shortest`: never thicker than the picture, never below a pixel.
bool thinShape(const ThinPicture& thin, int width, int height, int shortest, int longest) {
    const bool wide = thin.width >= thin.height;
    const int along = wide ? width : height;
    const int across = wide ? height : width;
    return along >= shortest && along <= longest && across >= 1 && across <= std::min(thin.width, thin.height);
}

// Writes each thin picture in each format, reads it as the page preparation and the screens do,
// and exits with 0 when every one gave a picture of its shape, 1 otherwise. It runs in a process
// of its own, so that a libvips that ends the process fails the test, not the whole suite.
[[noreturn]] void readThinPicturesAndExit() {
    test::TempDir dir;
    bool everyOne = true;
    // A progressive JPEG is decoded by other code of libjpeg's than a baseline one.
    for (const std::string kind : {".jpg", ".jpg[interlace]", ".png", ".tif", ".webp", ".gif", ".heic"}) {
        for (const ThinPicture& thin : thinPictures) {
            const std::string extension = kind.substr(0, kind.find('['));
            const std::string name = std::to_string(thin.width) + "x" + std::to_string(thin.height) +
                                     (kind.find('[') == std::string::npos ? "" : "-progressive") + extension;
            const auto file = dir / name;
            try {
                test::writePicture(file.string() + kind.substr(extension.size()),
                                   test::splitPicture(thin.width, thin.height, red, blue));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: no encoder for it here (%s)\n", name.c_str(), error.what());
                continue;
            }
            std::fprintf(stderr, "%s at %d: ", name.c_str(), thin.longSide);
            std::fflush(stderr);
            const std::optional<ImageFile> image = ImageFile::open(file);
            const std::optional<RGBImage> page = image ? image->thumbnail(0, thin.longSide) : std::nullopt;
            const std::optional<ScreenImage> screen = image ? image->screenImage(0, thin.longSide) : std::nullopt;
            const int along = std::max(thin.width, thin.height);
            const bool pageFits = page && thinShape(thin, page->width, page->height, std::min(along, thin.longSide),
                                                    std::min(along, thin.longSide));
            const bool screenFits = screen && screen->pictureWidth == thin.width &&
                                    screen->pictureHeight == thin.height &&
                                    thinShape(thin, screen->width, screen->height, std::min(along, thin.longSide),
                                              std::min(along, 2 * thin.longSide - 1));
            std::fprintf(
                stderr, "page %s, screen %s\n",
                page ? (std::to_string(page->width) + "x" + std::to_string(page->height)).c_str() : "none",
                screen ? (std::to_string(screen->width) + "x" + std::to_string(screen->height)).c_str() : "none");
            everyOne = everyOne && pageFits && screenFits;
        }
    }
    std::_Exit(everyOne ? 0 : 1);
}

TEST(ThinPictures, GiveAPictureInEveryFormatAtEveryLongSide) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readThinPicturesAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zelt

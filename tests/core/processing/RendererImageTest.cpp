#include "ZeltCore/processing/ImageFile.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zelt

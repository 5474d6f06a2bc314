#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "ZeltCore/processing/ImageFile.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

using namespace zeltara;
using zelt::test::TempDir;

namespace {

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// A decoder that makes a grey picture of the requested long side and counts its calls.
struct FakeDecode {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    ImageDecoder::Decode function() const {
        return [calls = calls](const std::filesystem::path& file, int longSide) -> std::optional<DecodedImage> {
            ++*calls;
            if (file.extension() == ".bad") return std::nullopt;
            QImage image(longSide, longSide / 2, QImage::Format_RGB32);
            image.fill(QColor(90, 90, 90));
            return DecodedImage{image, QSize(4000, 2000)};
        };
    }
};

}  // namespace

TEST(ImageDecoder, AReplacedFileIsDecodedAgainAndFailuresAreNotKept) {
    TempDir dir;
    FakeDecode fake;
    ImageDecoder decoder(fake.function());
    const auto file = dir / "scan.jpg";
    writeText(file, "first");
    ASSERT_TRUE(decoder.image(file, 100));
    ASSERT_TRUE(decoder.image(file, 100));
    EXPECT_EQ(*fake.calls, 1);
    ASSERT_TRUE(decoder.image(file, 200));  // another decode size is another entry
    EXPECT_EQ(*fake.calls, 2);

    writeText(file, "replaced with longer bytes");  // another size (and time): decoded again
    ASSERT_TRUE(decoder.image(file, 100));
    EXPECT_EQ(*fake.calls, 3);
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    ASSERT_TRUE(decoder.image(file, 100));  // same size, newer time: decoded again
    EXPECT_EQ(*fake.calls, 4);
    EXPECT_TRUE(decoder.cached(file, 100));

    const auto bad = dir / "broken.bad";
    writeText(bad, "x");
    EXPECT_FALSE(decoder.image(bad, 100));
    EXPECT_FALSE(decoder.image(bad, 100));
    EXPECT_EQ(*fake.calls, 6);
    EXPECT_FALSE(decoder.image(dir / "missing.jpg", 100));
    EXPECT_EQ(*fake.calls, 6);  // a missing file is not even tried
}

TEST(ImageDecoder, TheCacheStaysWithinItsCostLimitDroppingTheLeastRecentlyUsed) {
    TempDir dir;
    FakeDecode fake;
    // Each 100 × 50 RGB32 bitmap costs 400 bytes per row × 50 rows = 20,000.
    ImageDecoder decoder(fake.function(), 50'000);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(dir / ("slice" + std::to_string(i) + ".png"));
        writeText(files.back(), "x");
    }
    decoder.image(files[0], 100);
    decoder.image(files[1], 100);
    EXPECT_EQ(decoder.totalCost(), 40'000);
    decoder.image(files[0], 100);  // used again: now the newest
    decoder.image(files[2], 100);  // over the limit: the oldest (slice 1) goes
    EXPECT_EQ(decoder.totalCost(), 40'000);
    EXPECT_EQ(decoder.entryCount(), 2);
    EXPECT_TRUE(decoder.cached(files[0], 100));
    EXPECT_FALSE(decoder.cached(files[1], 100));
    EXPECT_TRUE(decoder.cached(files[2], 100));
    EXPECT_TRUE(decoder.image(files[0], 400));  // larger than the whole limit: shown, never kept
    EXPECT_FALSE(decoder.cached(files[0], 400));
    EXPECT_LE(decoder.totalCost(), decoder.costLimit());
}

TEST(ImageDecoder, DecodesForTheScreenWithTheOrientationApplied) {
    TempDir dir;
    // 400 × 200, its left half red: the JPEG stored with orientation 6 is shown upright as
    // 200 × 400 with the red half on top.
    const auto jpeg = dir / "photo.jpg";
    zelt::test::writePicture(jpeg, zelt::test::splitPicture(400, 200, {250, 20, 20}, {20, 20, 250}), 6);
    const auto png = dir / "scan.png";
    zelt::test::writePicture(png, zelt::test::splitPicture(400, 200, {250, 20, 20}, {20, 20, 250}));
    const struct {
        std::filesystem::path file;
        int longSide;
        QSize decoded;
    } cases[] = {
        {jpeg, 100, QSize(50, 100)},    // 1/4 while decoding leaves exactly what was asked
        {jpeg, 150, QSize(100, 200)},   // 1/2 while decoding: at least what was asked, not resampled
        {jpeg, 5000, QSize(200, 400)},  // never larger than the picture
        {png, 150, QSize(150, 75)},     // other formats are scaled to the long side asked for
        {png, 5000, QSize(400, 200)},
    };
    for (const auto& [file, longSide, decoded] : cases) {
        SCOPED_TRACE(file.filename().string() + " at " + std::to_string(longSide));
        const auto picture = ImageDecoder::decodeFile(file, longSide);
        ASSERT_TRUE(picture);
        const bool turned = file == jpeg;
        EXPECT_EQ(picture->pictureSize, turned ? QSize(200, 400) : QSize(400, 200));
        EXPECT_EQ(picture->image.size(), decoded);
        EXPECT_EQ(picture->isFullSize(), decoded == picture->pictureSize);
        EXPECT_EQ(picture->image.format(), QImage::Format_RGB32);
        const int w = decoded.width();
        const int h = decoded.height();
        const QColor red = turned ? picture->image.pixelColor(w / 2, h / 20) : picture->image.pixelColor(w / 20, h / 2);
        const QColor blue =
            turned ? picture->image.pixelColor(w / 2, h * 19 / 20) : picture->image.pixelColor(w * 19 / 20, h / 2);
        EXPECT_GT(red.red(), 180);
        EXPECT_LT(red.blue(), 70);
        EXPECT_GT(blue.blue(), 180);
        EXPECT_LT(blue.red(), 70);
    }

    const auto text = dir / "note.png";
    writeText(text, "not a picture");
    EXPECT_FALSE(ImageDecoder::decodeFile(text, 100));
}

// The bitmap is written by libvips in the painted layout: every kind of picture must come out
// with the very pixels the core's own decode gives (channel order, grey, transparency on white).
TEST(ImageDecoder, FullSizeDecodesHoldTheCoresPixels) {
    TempDir dir;
    zelt::test::Picture grey{3, 2, 1, {0, 60, 255, 7, 128, 200}};
    zelt::test::Picture clear{2, 2, 4, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255}};
    const struct {
        const char* name;
        zelt::test::Picture picture;
    } cases[] = {
        {"split.png", zelt::test::splitPicture(6, 4, {250, 20, 20}, {20, 90, 250})},
        {"split.jpg", zelt::test::splitPicture(64, 48, {250, 20, 20}, {20, 90, 250})},
        {"grey.png", grey},
        {"clear.png", clear},
    };
    for (const auto& [name, picture] : cases) {
        SCOPED_TRACE(name);
        const auto file = dir / name;
        zelt::test::writePicture(file, picture);
        const auto core = zelt::ImageFile::open(file)->thumbnail(0, 10000);
        ASSERT_TRUE(core);
        const auto decoded = ImageDecoder::decodeFile(file, 10000);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->image.size(), QSize(core->width, core->height));
        for (int y = 0; y < core->height; ++y) {
            for (int x = 0; x < core->width; ++x) {
                const std::uint8_t* rgb = &core->pixels[std::size_t((y * core->width + x) * 3)];
                ASSERT_EQ(decoded->image.pixel(x, y), qRgb(rgb[0], rgb[1], rgb[2])) << x << "," << y;
            }
        }
    }
}

TEST(ImageDecoder, DetailDecodesAreBoundedInPixels) {
    EXPECT_EQ(ImageDecoder::detailLongSide(QSize(4000, 3000)), 4000);  // 12 MP: all of it
    const int side = ImageDecoder::detailLongSide(QSize(20000, 15000));  // 300 MP
    EXPECT_LT(side, 20000);
    EXPECT_LE(double(side) * side * 0.75, double(ImageDecoder::detailPixelLimit));
}

TEST(ImageDecoderConcurrency, OneDecodePerKeyWhileOthersWait) {
    TempDir dir;
    const auto file = dir / "slice.png";
    writeText(file, "x");
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> calls = 0;
    ImageDecoder decoder([&](const std::filesystem::path&, int longSide) -> std::optional<DecodedImage> {
        ++calls;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return open; });
        QImage image(longSide, longSide, QImage::Format_RGB32);
        image.fill(Qt::white);
        return DecodedImage{image, image.size()};
    });
    std::vector<std::thread> callers;
    std::atomic<int> answered = 0;
    for (int i = 0; i < 6; ++i) {
        callers.emplace_back([&] {
            if (decoder.image(file, 64)) ++answered;
        });
    }
    // Wait until the first caller is decoding, then let it finish.
    while (calls == 0) std::this_thread::yield();
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(answered, 6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(decoder.decodeCount(), 1);
}

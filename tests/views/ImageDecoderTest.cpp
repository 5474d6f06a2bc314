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
    // 400 × 200 stored with orientation 6: shown upright as 200 × 400.
    const auto file = dir / "photo.jpg";
    zelt::test::writePicture(file, zelt::test::splitPicture(400, 200, {250, 20, 20}, {20, 20, 250}), 6);
    const auto small = ImageDecoder::decodeFile(file, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pictureSize, QSize(200, 400));
    EXPECT_EQ(small->image.size(), QSize(50, 100));  // never more than the long side asked for
    EXPECT_FALSE(small->isFullSize());
    const auto full = ImageDecoder::decodeFile(file, 5000);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->image.size(), QSize(200, 400));  // and never larger than the picture
    EXPECT_TRUE(full->isFullSize());
    // Turned a quarter clockwise: the red left half is now on top.
    const QColor top = full->image.pixelColor(100, 20);
    const QColor bottom = full->image.pixelColor(100, 380);
    EXPECT_GT(top.red(), 180);
    EXPECT_GT(bottom.blue(), 180);

    const auto text = dir / "note.png";
    writeText(text, "not a picture");
    EXPECT_FALSE(ImageDecoder::decodeFile(text, 100));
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

// A picture read on several threads whose reading threads run unevenly: one thread is held on
// its first tile (as a busy machine deschedules it) until the others can go no further. The
// sequential loaders keep only a few bands of lines for a thread that fell behind, so the others
// must wait for it rather than read past its rows; the picture is then what one thread reads.
//
// Shared state between the reading threads: the Holding (under its own lock) and the picture
// being filled, each tile into rows of its own.

#include <gtest/gtest.h>

#include <vips/vips.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ZeltCore/platform/VipsInline.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;

namespace {

// The first request for the rows from `heldTop` waits until every other thread waits for an
// earlier band or every other tile has been taken.
struct Holding {
    int heldTop = 0;
    std::size_t otherPixels = 0;  // of every tile but the held one
    int others = 0;               // the threads besides the held one

    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    std::size_t taken = 0;
    int waits = 0;

    void tileTaken(std::size_t pixels) {
        const std::lock_guard hold(lock);
        taken += pixels;
        changed.notify_all();
    }
    void threadWaits() {
        const std::lock_guard hold(lock);
        ++waits;
        changed.notify_all();
    }
    void holdOnce(const VipsRect& area) {
        std::unique_lock hold(lock);
        if (held || area.top != heldTop) return;
        held = true;
        changed.wait(hold, [&] { return waits >= others || taken >= otherPixels; });
    }
};

// A stage between the loader and the reading that passes its input on, holding one request.
int passOn(VipsRegion* out, void* sequence, void* /*input*/, void* holding, gboolean* /*stop*/) {
    const VipsRect area = out->valid;
    static_cast<Holding*>(holding)->holdOnce(area);
    auto* in = static_cast<VipsRegion*>(sequence);
    if (vips_region_prepare(in, &area) != 0) return -1;
    return vips_region_region(out, in, &area, area.left, area.top);
}

vips::Image openSequential(const std::filesystem::path& file, vips::Source& source) {
    source.reset(vips_source_new_from_file(file.c_str()));
    if (!source) return nullptr;
    const char* loader = vips_foreign_find_load_source(source.get());
    if (!loader) return nullptr;
    vips::Opened opened = vips::openSource(loader, source.get(), "");
    return opened.decodesInline ? std::move(opened.image) : nullptr;
}

struct Read {
    bool whole = false;
    std::vector<std::uint8_t> pixels;
};

// The picture's pixels as readTiles gives them on `threads` threads, held as above if asked.
Read readPicture(const std::filesystem::path& file, int threads, bool holdOne) {
    vips::Source source;
    const vips::Image loaded = openSequential(file, source);
    if (!loaded) return {};
    VipsImage* picture = loaded.get();
    const int width = picture->Xsize;
    const int height = picture->Ysize;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * VIPS_IMAGE_SIZEOF_PEL(picture);

    Holding holding;
    vips::Image stage;
    if (holdOne) {
        stage.reset(vips_image_new());
        if (vips_image_pipelinev(stage.get(), VIPS_DEMAND_STYLE_THINSTRIP, picture, nullptr) != 0 ||
            vips_image_generate(stage.get(), vips_start_one, passOn, vips_stop_one, picture, &holding) != 0) {
            return {};
        }
        picture = stage.get();
        int tileWidth = 0;
        int tileHeight = 0;
        int lines = 0;
        vips_get_tile_size(picture, &tileWidth, &tileHeight, &lines);
        holding.heldTop = tileHeight;  // the first tile after the one read alone
        holding.otherPixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height - tileHeight);
        holding.others = threads - 1;
    }

    Read read;
    read.pixels.resize(rowBytes * static_cast<std::size_t>(height));
    const auto take = [&](const vips::Tile& tile) {
        const std::size_t bytes = static_cast<std::size_t>(tile.width) * VIPS_IMAGE_SIZEOF_PEL(picture);
        for (int row = 0; row < tile.height; ++row) {
            std::memcpy(read.pixels.data() + static_cast<std::size_t>(tile.top + row) * rowBytes +
                            static_cast<std::size_t>(tile.left) * VIPS_IMAGE_SIZEOF_PEL(picture),
                        tile.pixels + static_cast<std::size_t>(row) * tile.stride, bytes);
        }
        if (holdOne && tile.top != holding.heldTop) {
            holding.tileTaken(static_cast<std::size_t>(tile.width) * static_cast<std::size_t>(tile.height));
        }
        return true;
    };
    const vips::BandWait waiting = [&] { holding.threadWaits(); };
    read.whole = vips::readTiles(picture, take, threads, holdOne ? waiting : vips::BandWait());
    vips_error_clear();
    return read;
}

// An A4 page scanned at 150 dpi: rows that differ from one another, so that a row read twice or
// from the wrong place shows.
test::Picture scannedPage() {
    test::Picture page{1240, 1754, 3, {}};
    page.pixels.reserve(static_cast<std::size_t>(page.width) * page.height * 3);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const int detail = ((x * 7 + y * 13) ^ (x / 3 + y)) & 31;
            page.pixels.push_back(static_cast<std::uint8_t>((x * 255 / page.width + detail) & 255));
            page.pixels.push_back(static_cast<std::uint8_t>((y * 255 / page.height + detail) & 255));
            page.pixels.push_back(static_cast<std::uint8_t>(y & 255));
        }
    }
    return page;
}

}  // namespace

TEST(TileReadingConcurrency, AThreadThatFallsBehindStillReadsItsRowsOfAPageScan) {
    ASSERT_TRUE(vips::ready());
    const test::TempDir folder;
    const test::Picture page = scannedPage();
    for (const std::string name : {"page.jpg", "page.png"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = folder.path() / name;
        test::writePicture(file, page);
        const Read alone = readPicture(file, 1, false);
        ASSERT_TRUE(alone.whole);
        for (int round = 0; round < 2; ++round) {
            const Read uneven = readPicture(file, 4, true);
            EXPECT_TRUE(uneven.whole);
            EXPECT_TRUE(uneven.pixels == alone.pixels);
        }
    }
}

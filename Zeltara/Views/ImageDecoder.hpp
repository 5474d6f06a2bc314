#pragma once

// The process-wide decoder of picture files for the image canvases, the zoomable image and
// the slice browser, with one shared cache limited by the bytes it holds.
//
// A picture is decoded for `longSide` pixels on its longer side (what the caller shows),
// never larger than the picture itself, orientation applied. A JPEG is reduced while it is
// decoded, so it may hold more than `longSide` but fewer than twice as many. The cache is keyed by the
// file's path, size and modification time and by that long side, so a replaced file is decoded
// again. Only one decode per key runs at a time: a second caller waits for the first one's result.
//
// Threads: every member may be called from any thread; the cache and the list of decodes in
// flight are guarded by one mutex, which is never held while decoding. QImage copies are shared
// read-only between threads.

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Views/DecodedImage.hpp"

class QWidget;

namespace zeltara {

class ImageDecoder final {
public:
    using Decode = std::function<std::optional<DecodedImage>(const std::filesystem::path& file, int longSide)>;

    // 600 MiB of decoded pixels (bytes per row × height of each bitmap).
    static constexpr std::int64_t defaultCostLimit = 629'145'600;
    // A decode for zooming past actual size holds at most this many pixels.
    static constexpr std::int64_t detailPixelLimit = 50'000'000;

    static ImageDecoder& shared();

    explicit ImageDecoder(Decode decode = &ImageDecoder::decodeFile, std::int64_t costLimit = defaultCostLimit);
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // The cached picture, or a new decode (cached); without a picture, the words for its place:
    // the refusal of a damaged picture, or that the file cannot be read as a picture (none when
    // the file is gone). Failures are not cached.
    DecodeOutcome decode(const std::filesystem::path& file, int longSide);
    // The picture of decode(), or nothing.
    std::optional<DecodedImage> image(const std::filesystem::path& file, int longSide);
    // Only what the cache holds; never decodes.
    std::optional<DecodedImage> cached(const std::filesystem::path& file, int longSide);

    // Decodes on the global thread pool and calls `done` on the main thread unless `context` is
    // gone by then.
    void load(const std::filesystem::path& file, int longSide, QObject* context,
              std::function<void(std::optional<DecodedImage>)> done, JobPriority priority = JobPriority::normal);

    // Decodes a picture file through libvips (the core's accepted decoders only), straight into
    // the bitmap that is painted (no conversion afterwards). Throws zelt::DamagedPictureError
    // for a picture cut short or corrupt; nothing when the file is no picture it reads.
    static std::optional<DecodedImage> decodeFile(const std::filesystem::path& file, int longSide);
    // The words in place of a picture the file does not give: "The picture in scan.tif cannot
    // be read."
    static std::string unreadable(const std::filesystem::path& file);
    // The long side of a decode past actual size: the picture's own, or less so that the
    // bitmap stays within `detailPixelLimit` pixels.
    static int detailLongSide(QSize pictureSize);
    // The most a view can show: the longer side of its screen in device pixels.
    static int screenLongSide(const QWidget& view);

    // What tells one version of a file from another in every picture cache: its size and
    // modification time. Nothing when the file cannot be read.
    struct FileStamp {
        std::uintmax_t bytes = 0;
        std::int64_t modified = 0;  // nanoseconds of the file clock
        auto operator<=>(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stampOf(const std::filesystem::path& file);

    std::int64_t totalCost() const;
    std::int64_t costLimit() const { return costLimit_; }
    int entryCount() const;
    int decodeCount() const;
    void clear();

private:
    struct Key {
        std::string path;
        std::uintmax_t bytes = 0;
        std::int64_t modified = 0;
        int longSide = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        DecodedImage picture;
        std::int64_t cost = 0;
        std::list<Key>::iterator recency;
    };
    struct InFlight {
        bool finished = false;
        DecodeOutcome result;
    };

    static std::optional<Key> keyOf(const std::filesystem::path& file, int longSide);
    std::optional<DecodedImage> lookUp(const Key& key);  // under mutex_
    void store(const Key& key, const DecodedImage& picture);  // under mutex_

    const Decode decode_;
    const std::int64_t costLimit_;
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::map<Key, Entry> entries_;
    std::list<Key> recency_;  // most recently used first
    std::map<Key, std::shared_ptr<InFlight>> inFlight_;
    std::int64_t cost_ = 0;
    int decodes_ = 0;
};

}  // namespace zeltara

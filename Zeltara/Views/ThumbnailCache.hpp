#pragma once

// The process-wide cache of decoded thumbnails, keyed by file, the file's size and modification
// time, and pixel size: a request for a larger picture never gets a smaller one decoded earlier,
// and a photo replaced under the same name is decoded again. Pictures are decoded through
// ImageDecoder on the picture pool (PicturePool.hpp: never on the global pool, where the
// window's paints wait for Qt's own pieces of work); the cache itself is read and written on the
// main thread only. Files are named by their paths' bytes, which need not be UTF-8 (a radiology
// disc unpacked from an old archive): a QString could not name such a file.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

namespace zeltara {

class NewestJob;

class ThumbnailCache final {
public:
    using Decoder = std::function<QImage(const std::filesystem::path& path, int maxPixel)>;

    static ThumbnailCache& shared();

    // The cached picture, or a null image.
    QImage cached(const std::filesystem::path& path, int maxPixel) const;

    // Decodes off the main thread, caches a picture, and calls `done` on the main thread with
    // the result (null when the file is not a picture) unless `context` is gone by then.
    void load(const std::filesystem::path& path, int maxPixel, QObject* context, std::function<void(const QImage&)> done);
    // The same as the newest request of `job`: an earlier request's picture is neither cached
    // nor handed over.
    void load(const std::filesystem::path& path, int maxPixel, NewestJob& job, std::function<void(const QImage&)> done);

    // Files are decoded by ImageDecoder, orientation applied, largest side at most `maxPixel`;
    // a picture cut short or corrupt gives a warning sign on black instead. Tests may put a
    // decoder of their own in place.
    static QImage decode(const std::filesystem::path& path, int maxPixel);
    void setDecoder(Decoder decoder);

    void clear();
    int decodeCount() const { return decodes_; }

private:
    ThumbnailCache();
    static QString key(const std::filesystem::path& path, int maxPixel);
    void store(const std::filesystem::path& path, int maxPixel, const QImage& image);

    QCache<QString, QImage> images_;  // cost: pixels, about 64 million in all
    Decoder decoder_;
    int decodes_ = 0;
};

}  // namespace zeltara

#pragma once

// The process-wide cache of decoded thumbnails, keyed by file, the file's size and modification
// time, and pixel size: a request for a larger picture never gets a smaller one decoded earlier,
// and a photo replaced under the same name is decoded again. Pictures are decoded through
// ImageDecoder on the global thread pool; the cache itself is read and written on the main
// thread only.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

namespace zeltara {

class NewestJob;

class ThumbnailCache final {
public:
    using Decoder = std::function<QImage(const QString& path, int maxPixel)>;

    static ThumbnailCache& shared();

    // The cached picture, or a null image.
    QImage cached(const QString& path, int maxPixel) const;

    // Decodes off the main thread, caches a picture, and calls `done` on the main thread with
    // the result (null when the file is not a picture) unless `context` is gone by then.
    void load(const QString& path, int maxPixel, QObject* context, std::function<void(const QImage&)> done);
    // The same as the newest request of `job`: an earlier request's picture is neither cached
    // nor handed over.
    void load(const QString& path, int maxPixel, NewestJob& job, std::function<void(const QImage&)> done);

    // Files are decoded by ImageDecoder, orientation applied, largest side at most `maxPixel`;
    // tests may put a decoder of their own in place.
    static QImage decode(const QString& path, int maxPixel);
    void setDecoder(Decoder decoder);

    void clear();
    int decodeCount() const { return decodes_; }

private:
    ThumbnailCache();
    static QString key(const QString& path, int maxPixel);
    void store(const QString& path, int maxPixel, const QImage& image);

    QCache<QString, QImage> images_;  // cost: pixels, about 64 million in all
    Decoder decoder_;
    int decodes_ = 0;
};

}  // namespace zeltara

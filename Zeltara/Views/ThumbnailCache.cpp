#include "Zeltara/Views/ThumbnailCache.hpp"

#include <QPointer>
#include <QCoreApplication>
#include <QImageReader>
#include <cmath>

#include "Zeltara/Background/NewestJob.hpp"

namespace zeltara {

ThumbnailCache& ThumbnailCache::shared() {
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache() : images_(64 * 1024 * 1024), decoder_(&ThumbnailCache::decode) {}

QString ThumbnailCache::key(const QString& path, int maxPixel) { return QString::number(maxPixel) + u'|' + path; }

QImage ThumbnailCache::cached(const QString& path, int maxPixel) const {
    const QImage* image = images_.object(key(path, maxPixel));
    return image ? *image : QImage();
}

void ThumbnailCache::load(const QString& path, int maxPixel, QObject* context, std::function<void(const QImage&)> done) {
    ++decodes_;
    QPointer<QObject> guard(context);
    // Owned by the application, which outlives every view: the picture is cached even when the
    // view that asked is gone.
    runInBackground(
        QCoreApplication::instance(), [decoder = decoder_, path, maxPixel] { return decoder(path, maxPixel); },
        [this, path, maxPixel, guard, context, done = std::move(done)](const QImage& image) {
            store(path, maxPixel, image);
            if (guard && guard == context) done(image);
        },
        JobPriority::visible);
}

void ThumbnailCache::load(const QString& path, int maxPixel, NewestJob& job, std::function<void(const QImage&)> done) {
    ++decodes_;
    job.run([decoder = decoder_, path, maxPixel] { return decoder(path, maxPixel); },
            [this, path, maxPixel, done = std::move(done)](const QImage& image) {
                store(path, maxPixel, image);
                done(image);
            });
}

void ThumbnailCache::store(const QString& path, int maxPixel, const QImage& image) {
    if (image.isNull()) return;
    images_.insert(key(path, maxPixel), new QImage(image), std::max<qsizetype>(1, qsizetype(image.width()) * image.height()));
}

QImage ThumbnailCache::decode(const QString& path, int maxPixel) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && maxPixel > 0 && std::max(size.width(), size.height()) > maxPixel) {
        const double scale = double(maxPixel) / std::max(size.width(), size.height());
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                                   std::max(1, int(std::lround(size.height() * scale)))));
    }
    return reader.read();
}

void ThumbnailCache::setDecoder(Decoder decoder) { decoder_ = decoder ? std::move(decoder) : &ThumbnailCache::decode; }

void ThumbnailCache::clear() {
    images_.clear();
    decodes_ = 0;
}

}  // namespace zeltara

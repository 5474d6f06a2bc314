#include "Zeltara/Views/ThumbnailCache.hpp"

#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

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
    const Decoder decoder = decoder_;
    QThreadPool::globalInstance()->start([this, path, maxPixel, guard, context, decoder, done = std::move(done)] {
        const QImage image = decoder(path, maxPixel);
        // Back on the main thread through the application object, which outlives every view.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, path, maxPixel, guard, context, image, done] {
                if (!image.isNull()) {
                    images_.insert(key(path, maxPixel), new QImage(image),
                                   std::max<qsizetype>(1, qsizetype(image.width()) * image.height()));
                }
                if (guard && guard == context) done(image);
            },
            Qt::QueuedConnection);
    });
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

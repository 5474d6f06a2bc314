#include "Zeltara/Views/ThumbnailCache.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QCoreApplication>
#include <algorithm>
#include <filesystem>

#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "Zeltara/Background/NewestJob.hpp"
#include "Zeltara/Background/PicturePool.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"

namespace zeltara {
namespace {

// The long side asked for when no bound is given: more than any picture the decoder accepts.
constexpr int fullSize = 1 << 20;

// What a thumbnail shows of a picture cut short or corrupt: a warning sign on black, never a part
// of the picture as if it were whole. Drawn without the icon theme (pixmaps are the main
// thread's), so that it is made where the decode ran.
QImage damagedStandIn(int maxPixel) {
    const int side = std::clamp(maxPixel, 16, 256);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = side * 0.36;
    const QPointF centre(side / 2.0, side / 2.0);
    QPainterPath triangle;
    triangle.moveTo(centre.x(), centre.y() - size / 2);
    triangle.lineTo(centre.x() + size / 1.8, centre.y() + size / 2);
    triangle.lineTo(centre.x() - size / 1.8, centre.y() + size / 2);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(255, 204, 0));
    const double stroke = std::max(1.5, size / 9);
    painter.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(centre.x(), centre.y() - size / 6), QPointF(centre.x(), centre.y() + size / 6));
    painter.drawPoint(QPointF(centre.x(), centre.y() + size / 3));
    return image;
}

}  // namespace

ThumbnailCache& ThumbnailCache::shared() {
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache() : images_(64 * 1024 * 1024), decoder_(&ThumbnailCache::decode) {}

QString ThumbnailCache::key(const std::filesystem::path& path, int maxPixel) {
    const auto stamp = ImageDecoder::stampOf(path);
    QString key = QString::number(maxPixel) + u'|';
    if (stamp) key += QString::number(stamp->bytes) + u'|' + QString::number(stamp->modified) + u'|';
    // A character for each byte of the path: two names that differ in bytes that are not UTF-8 differ here too.
    return key + QString::fromLatin1(path.native());
}

QImage ThumbnailCache::cached(const std::filesystem::path& path, int maxPixel) const {
    const QImage* image = images_.object(key(path, maxPixel));
    return image ? *image : QImage();
}

void ThumbnailCache::load(const std::filesystem::path& path, int maxPixel, QObject* context,
                          std::function<void(const QImage&)> done) {
    ++decodes_;
    QPointer<QObject> guard(context);
    // Owned by the application, which outlives every view: the picture is cached even when the
    // view that asked is gone.
    runInBackgroundOn(
        picturePool(), QCoreApplication::instance(),
        [decoder = decoder_, path, maxPixel] { return decoder(path, maxPixel); },
        [this, path, maxPixel, guard, context, done = std::move(done)](const QImage& image) {
            store(path, maxPixel, image);
            if (guard && guard == context) done(image);
        },
        JobPriority::visible);
}

void ThumbnailCache::load(const std::filesystem::path& path, int maxPixel, NewestJob& job,
                          std::function<void(const QImage&)> done) {
    ++decodes_;
    job.runOn(picturePool(), [decoder = decoder_, path, maxPixel] { return decoder(path, maxPixel); },
            [this, path, maxPixel, done = std::move(done)](const QImage& image) {
                store(path, maxPixel, image);
                done(image);
            });
}

void ThumbnailCache::store(const std::filesystem::path& path, int maxPixel, const QImage& image) {
    if (image.isNull()) return;
    images_.insert(key(path, maxPixel), new QImage(image), std::max<qsizetype>(1, qsizetype(image.width()) * image.height()));
}

QImage ThumbnailCache::decode(const std::filesystem::path& path, int maxPixel) {
    const int longSide = maxPixel > 0 ? maxPixel : fullSize;
    std::optional<DecodedImage> decoded;
    try {
        decoded = ImageDecoder::decodeFile(path, longSide);
    } catch (const zelt::DamagedPictureError&) {
        return damagedStandIn(maxPixel > 0 ? maxPixel : 256);
    }
    if (!decoded) return QImage();
    // A JPEG reduced while it was decoded may hold up to twice the pixels asked for.
    if (std::max(decoded->image.width(), decoded->image.height()) > longSide)
        return decoded->image.scaled(longSide, longSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return decoded->image;
}

void ThumbnailCache::setDecoder(Decoder decoder) { decoder_ = decoder ? std::move(decoder) : &ThumbnailCache::decode; }

void ThumbnailCache::clear() {
    images_.clear();
    decodes_ = 0;
}

}  // namespace zeltara

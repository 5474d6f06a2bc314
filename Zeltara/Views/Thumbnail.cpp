/*
 * Shows one image file scaled to fill the widget. Both the constructor and setPath go through
 * load, which takes the picture from the shared cache or starts a background decode whose callback
 * stores it and asks for a repaint.
 */
#include "Zeltara/Views/Thumbnail.hpp"

#include <QPainter>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ThumbnailCache.hpp"

namespace zeltara {

Thumbnail::Thumbnail(std::optional<std::filesystem::path> path, int maxPixel, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), maxPixel_(maxPixel) {
    setAccessibleName({});
    load();
}

void Thumbnail::setPath(std::optional<std::filesystem::path> path) {
    if (path == path_) return;
    path_ = std::move(path);
    load();
}

void Thumbnail::load() {
    job_.cancel();  // the view shows another file by now
    image_ = QImage();
    // This only schedules a paint, so a cached image set below is already in place when it runs.
    update();
    if (!path_) return;
    ThumbnailCache& cache = ThumbnailCache::shared();
    if (QImage hit = cache.cached(*path_, maxPixel_); !hit.isNull()) {
        image_ = hit;
        return;
    }
    // A file that cannot be decoded delivers a null image: the placeholder stays, and nothing is
    // cached.
    cache.load(*path_, maxPixel_, job_, [this](const QImage& image) {
        image_ = image;
        update();
    });
}

void Thumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (image_.isNull()) {
        const QPixmap icon = symbols::tinted("photo", 22, look::color(SystemColor::secondaryText));
        // Pixmap sizes are in device pixels: 44 at a ratio of 2 cover 22 units.
        p.drawPixmap(QPointF((width() - icon.width() / icon.devicePixelRatio()) / 2,
                             (height() - icon.height() / icon.devicePixelRatio()) / 2),
                     icon);
        return;
    }
    // Fill the frame; the caller's clip shape crops.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 400 × 200 picture in a 100 × 100 widget becomes 200 × 100 and starts at x -50.
    const QSizeF scaled = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height()),
                image_);
}

}  // namespace zeltara

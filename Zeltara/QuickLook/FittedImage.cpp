/*
 * Shrinks a picture in two stages: once in the background to at most `bound` pixels a side, then
 * on the main thread to the widget's size in device pixels. Painting draws nothing until the first
 * stage has delivered an image, and reuses the second stage's pixmap while the target size stays
 * the same.
 */
#include "Zeltara/QuickLook/FittedImage.hpp"

#include <QPainter>

#include <algorithm>

#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"

namespace zeltara::quicklook {

FittedImage::FittedImage(const std::filesystem::path& file, std::function<void(const QString& damage)> failed,
                         QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(120, 90);
    struct Fitted {
        QImage image;
        QString damage;
    };
    // The background step captures only a copy of the path; the widget's members are touched in
    // the second callback.
    runInBackground(
        this,
        [file] {
            DecodeOutcome decoded = ImageDecoder::shared().decode(file, bound);
            if (!decoded.picture)
                return Fitted{QImage(), decoded.damaged ? QString::fromStdString(decoded.refusal) : QString()};
            // A JPEG reduced while it was decoded may hold up to twice the pixels asked for.
            const QImage& image = decoded.picture->image;
            // For example, 4000 x 3000 becomes 2560 x 1920.
            if (std::max(image.width(), image.height()) > bound)
                return Fitted{image.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation), {}};
            return Fitted{image, {}};
        },
        [this, failed = std::move(failed)](Fitted fitted) {
            image_ = std::move(fitted.image);
            if (image_.isNull() && failed) failed(fitted.damage);
            update();
        });
}

void FittedImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    const qreal ratio = devicePixelRatioF();
    // Fitted, and never enlarged beyond the picture's own pixels.
    QSize target = image_.size();
    // At ratio 2, a 400 x 300 widget offers 800 x 600 pixels, so a 2560 x 1920 image shrinks to
    // that.
    if (target.width() > width() * ratio || target.height() > height() * ratio) {
        target = target.scaled(QSize(width(), height()) * ratio, Qt::KeepAspectRatio);
    }
    // A very thin picture can round to zero on one side.
    if (target.isEmpty()) return;
    if (scaled_.size() != target) {
        scaled_ = QPixmap::fromImage(image_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled_.setDevicePixelRatio(ratio);
    }
    const QSizeF shown = QSizeF(target) / ratio;
    QPainter painter(this);
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), scaled_);
}

}  // namespace zeltara::quicklook

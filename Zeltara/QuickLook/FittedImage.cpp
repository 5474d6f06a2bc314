#include "Zeltara/QuickLook/FittedImage.hpp"

#include <QPainter>

#include <algorithm>

#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"

namespace zeltara::quicklook {

FittedImage::FittedImage(const std::filesystem::path& file, std::function<void()> failed, QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(120, 90);
    runInBackground(
        this,
        [file] {
            const std::optional<DecodedImage> decoded = ImageDecoder::shared().image(file, bound);
            if (!decoded) return QImage();
            // A JPEG reduced while it was decoded may hold up to twice the pixels asked for.
            if (std::max(decoded->image.width(), decoded->image.height()) > bound)
                return decoded->image.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            return decoded->image;
        },
        [this, failed = std::move(failed)](QImage image) {
            image_ = std::move(image);
            if (image_.isNull() && failed) failed();
            update();
        });
}

void FittedImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    const qreal ratio = devicePixelRatioF();
    // Fitted, and never enlarged beyond the picture's own pixels.
    QSize target = image_.size();
    if (target.width() > width() * ratio || target.height() > height() * ratio) {
        target = target.scaled(QSize(width(), height()) * ratio, Qt::KeepAspectRatio);
    }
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

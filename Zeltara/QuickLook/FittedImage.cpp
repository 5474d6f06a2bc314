#include "Zeltara/QuickLook/FittedImage.hpp"

#include <QImageReader>
#include <QPainter>

#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara::quicklook {

FittedImage::FittedImage(const std::filesystem::path& file, std::function<void()> failed, QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(120, 90);
    const QString name = QString::fromStdString(file.string());
    runInBackground(
        this,
        [name] {
            QImageReader reader(name);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid() && (size.width() > bound || size.height() > bound)) {
                reader.setScaledSize(size.scaled(bound, bound, Qt::KeepAspectRatio));
            }
            return reader.read();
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

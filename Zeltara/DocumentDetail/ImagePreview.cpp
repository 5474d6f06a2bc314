/*
 * Decodes a picture in the background and shows it scaled inside a scroll area. The constructor
 * starts the decoding, and its second callback stores the full-size image. From then on a resize
 * or a Ctrl+wheel step calls showScaled, which works from that image and the zoom factor; until it
 * arrives, showScaled does nothing.
 */
#include "Zeltara/DocumentDetail/ImagePreview.hpp"

#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "Zeltara/Model/BackgroundJob.hpp"

namespace zeltara {

ImagePreview::ImagePreview(const std::filesystem::path& file, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignCenter);
    picture_ = new QLabel(scroll_);
    picture_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(picture_);
    // The viewport gets the wheel events first, so the filter has to sit there to act before the
    // area scrolls.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_);
    const QString name = QString::fromStdString(file.string());
    // The decoding step captures only the name and touches no widget or member; those are left to
    // the second callback.
    runInBackground(this,
                    [name] {
                        QImageReader reader(name);
                        reader.setAutoTransform(true);
                        return reader.read();
                    },
                    [this](QImage image) {
                        image_ = std::move(image);
                        if (image_.isNull()) picture_->setText(QStringLiteral("The picture could not be read."));
                        showScaled();
                    });
}

void ImagePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showScaled();
}

bool ImagePreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // 1.25 and 0.8 are inverses, so one step in and one out restore the zoom, unless a
            // limit cut in.
            zoom_ = std::clamp(zoom_ * (wheel->angleDelta().y() > 0 ? 1.25 : 0.8), 0.25, 8.0);
            showScaled();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ImagePreview::showScaled() {
    if (image_.isNull()) return;
    // A viewport of 816 gives 800 at zoom 1 and 1000 at 1.25. The floor of 40 keeps the width
    // positive in a very narrow pane.
    const int width = std::max(40, static_cast<int>((scroll_->viewport()->width() - 16) * zoom_));
    // Scaling starts from the full image each time, so repeated zooming does not add up losses.
    const QImage scaled = image_.scaledToWidth(width, Qt::SmoothTransformation);
    picture_->setPixmap(QPixmap::fromImage(scaled));
    // The scroll area does not resize its widget, so the label must take the new size itself for
    // the scroll range to follow.
    picture_->resize(scaled.size());
}

}  // namespace zeltara

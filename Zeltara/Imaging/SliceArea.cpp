/*
 * Shows one image centred on a rounded black area, or a refusal text when there is no image, and
 * turns arrow keys and drags into steps. setImage supplies what paintEvent draws. Steps go out
 * through step_, whose second argument is true for a drag and false for a key; while step_ is
 * unset they are dropped.
 */
#include "Zeltara/Imaging/SliceArea.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Zeltara/Imaging/SliceRules.hpp"
#include "Zeltara/Views/RefusalWords.hpp"

namespace zeltara {

SliceArea::SliceArea(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SliceArea::setImage(QImage image, QString refusal) {
    image_ = std::move(image);
    // The refusal is kept only when there is no image, so old words do not stay in the description
    // of a new picture.
    refusal_ = image_.isNull() ? std::move(refusal) : QString();
    setAccessibleDescription(refusal_);
    update();
}

void SliceArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, Qt::black);
    if (image_.isNull()) {
        if (!refusal_.isEmpty()) refusalWords::paint(painter, QRectF(rect()), refusal_);
        return;
    }
    painter.setClipPath(shape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 512 by 512 image in an 800 by 600 area becomes 600 by 600, drawn at x 100 and y 0.
    const QSizeF shown = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawImage(target, image_);
}

void SliceArea::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            if (step_) step_(-1, false);
            event->accept();
            return;
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (step_) step_(1, false);
            event->accept();
            return;
        default: QWidget::keyPressEvent(event);
    }
}

void SliceArea::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        dragStart_ = event->position();
        dragging_ = false;
    }
    event->accept();
}

void SliceArea::mouseMoveEvent(QMouseEvent* event) {
    if (!dragStart_) return;
    // Measured from the press, not from the last event. A move of (3, 2) is about 3.6 long and
    // waits; (3, 3) is about 4.2 and starts the drag. Sideways movement counts towards the start,
    // but only the vertical part goes to dragStep.
    const QPointF moved = event->position() - *dragStart_;
    // A drag starts once the pointer has moved 4 points; then every movement may step.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 4) return;
    dragging_ = true;
    const int step = slices::dragStep(moved.y());
    if (step != 0 && step_) step_(step, true);
    event->accept();
}

void SliceArea::mouseReleaseEvent(QMouseEvent* event) {
    dragStart_.reset();
    dragging_ = false;
    event->accept();
}

}  // namespace zeltara

#include "Zeltara/Views/ImageCanvas.hpp"

#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "Zeltara/Views/ImageDecoder.hpp"
#include "Zeltara/Views/RefusalWords.hpp"

namespace zeltara {

ImageCanvas::ImageCanvas(bool takesFocus, QWidget* parent, ImageDecoder* decoder)
    : QWidget(parent),
      takesFocus_(takesFocus),
      decoder_(decoder ? *decoder : ImageDecoder::shared()),
      renderer_(
          this,
          [this](std::optional<DecodedImage> picture, const std::string& refusal) {
              showPicture(std::move(picture), refusal);
          },
          decoder_) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(false);
    setMinimumSize(40, 40);
}

void ImageCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (requestWaits_) requestPicture();
    // Owners build their views before showing them: the focus is taken when first shown.
    if (takesFocus_) {
        takesFocus_ = false;
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) setFocus(Qt::OtherFocusReason);
        });
    }
}

int ImageCanvas::displayLongSide() const { return ImageDecoder::screenLongSide(*this); }

bool ImageCanvas::hasSize() const { return isVisible() || testAttribute(Qt::WA_Resized); }

int ImageCanvas::viewLongSide() const {
    // A fitted picture is never longer than the view's longer side.
    const double ratio = devicePixelRatioF();
    return std::max({int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)), 256});
}

int ImageCanvas::wantedLongSide() const { return std::max(firstLongSide_, moreLongSide_); }

void ImageCanvas::requestPicture() {
    // Sized by the view, which is unknown until it is laid out: an owner sets its inputs first.
    if (!hasSize()) {
        requestWaits_ = true;
        return;
    }
    requestWaits_ = false;
    if (firstLongSide_ == 0) firstLongSide_ = viewLongSide();
    // A new file is fitted and centred at once; the old picture stays until the new one arrives.
    if (renderer_.update(inputs_.file, inputs_.adjustment, wantedLongSide())) geometry_.fit();
}

void ImageCanvas::update(const CanvasInputs& inputs) {
    const bool fileChanged = inputs.file != inputs_.file;
    inputs_ = inputs;
    if (fileChanged) {
        // Each file is decoded first for what the view shows of it fitted: that is the fastest
        // first picture, and more pixels are decoded only once the view needs them.
        firstLongSide_ = 0;
        moreLongSide_ = 0;
    }
    requestPicture();
    if (inputs.mirrored != geometry_.mirrored()) {
        geometry_.setMirrored(inputs.mirrored);
        apply();
    }
    if (inputs.command.id != lastCommand_) {
        lastCommand_ = inputs.command.id;
        if (!inputs.command.pane || inputs.isActive || inputs.command.kind == CanvasCommand::Kind::fit) {
            syncBacking();
            geometry_.perform(inputs.command.kind);
            apply();
        }
    }
}

void ImageCanvas::showPicture(std::optional<DecodedImage> picture, const std::string& refusal) {
    shown_ = std::move(picture);
    refusal_ = shown_ ? QString() : QString::fromStdString(refusal);
    setAccessibleDescription(refusal_);
    geometry_.setPictureSize(shown_ ? QSizeF(shown_->pictureSize) : QSizeF(0, 0));
    apply();
}

void ImageCanvas::syncBacking() {
    const bool hasWindow = window() && window()->windowHandle();
    geometry_.setBacking(devicePixelRatioF(), hasWindow);
    geometry_.setViewSize(QSizeF(size()));
}

void ImageCanvas::apply() {
    syncBacking();
    QWidget::update();
    if (!geometry_.hasPicture()) {
        if (callbacks_.onZoom) callbacks_.onZoom("—");
        return;
    }
    geometry_.apply();
    // Showing more pixels than the decode holds: a fitted picture in a grown view is decoded
    // again for the whole screen (no resize can need more), a zoomed one in detail (bounded).
    if (shown_ && !shown_->isFullSize()) {
        const double decodedPerPicture = double(shown_->image.width()) / shown_->pictureSize.width();
        // Device pixels as painted: without a window the zoom text counts a backing factor of
        // 2, but nothing is painted at more than the view's own ratio.
        if (geometry_.scale() * devicePixelRatioF() > decodedPerPicture * 1.01) {
            const int more = geometry_.isFit() ? displayLongSide() : ImageDecoder::detailLongSide(shown_->pictureSize);
            if (more > wantedLongSide()) {
                moreLongSide_ = more;
                requestPicture();
            }
        }
    }
    QPointer<ImageCanvas> self(this);
    const std::string text = geometry_.zoomText();
    QMetaObject::invokeMethod(
        this,
        [self, text] {
            if (self && self->callbacks_.onZoom) self->callbacks_.onZoom(text);
        },
        Qt::QueuedConnection);
}

void ImageCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!refusal_.isEmpty()) {
        refusalWords::paint(painter, rect(), refusal_);
        return;
    }
    if (!shown_ || shown_->image.isNull() || !geometry_.hasPicture()) return;
    const QRectF target = geometry_.pictureRect();
    QTransform mirror;
    if (geometry_.mirrored()) {
        const double centre = target.center().x();
        mirror.translate(centre, 0).scale(-1, 1).translate(-centre, 0);
    }
    painter.setTransform(mirror);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !geometry_.magnifiesSharply());
    // Only the visible part is drawn, so a zoomed picture costs what the view shows.
    const QRectF visible = mirror.inverted().mapRect(QRectF(rect())) & target;
    if (visible.isEmpty()) return;
    const QImage& image = shown_->image;
    const double sx = image.width() / target.width();
    const double sy = image.height() / target.height();
    const QRectF source((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy, visible.width() * sx,
                        visible.height() * sy);
    painter.drawImage(visible, image, source);
}

void ImageCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (requestWaits_) requestPicture();
    apply();
}

void ImageCanvas::wheelEvent(QWheelEvent* event) {
    syncBacking();
    const bool precise = !event->pixelDelta().isNull();
    const bool zoomKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (precise && !zoomKey && !geometry_.isFit()) {
        geometry_.pan(QPointF(event->pixelDelta()));
        apply();
        event->accept();
        return;
    }
    // Qt turns a wheel held with Alt sideways; either axis zooms.
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    const double vertical = delta.y() != 0 ? delta.y() : delta.x();
    const double factor = vertical * (precise ? 0.01 : 0.12);
    if (factor != 0 && geometry_.zoom(geometry_.scale() * std::exp(factor), event->position())) apply();
    event->accept();
}

bool ImageCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        syncBacking();
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            if (geometry_.zoom(geometry_.scale() * (1 + gesture->value()), gesture->position())) apply();
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            geometry_.toggleFit(gesture->position());
            apply();
            return true;
        }
    }
    return QWidget::event(event);
}

void ImageCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        dragButton_ = event->button();
        lastDrag_ = event->position();
        if (callbacks_.onActivate) callbacks_.onActivate();
    }
    event->accept();
}

void ImageCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (callbacks_.onActivate) callbacks_.onActivate();
    syncBacking();
    geometry_.toggleFit(event->position());
    apply();
    event->accept();
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (dragButton_ == Qt::NoButton) return;
    const QPointF delta = event->position() - lastDrag_;
    lastDrag_ = event->position();
    const bool adjusting =
        callbacks_.onAdjust && (dragButton_ == Qt::RightButton || (event->modifiers() & Qt::AltModifier));
    if (adjusting) {
        // Up brightens, right adds contrast.
        callbacks_.onAdjust(-0.003 * delta.y(), 0.008 * delta.x());
    } else {
        syncBacking();
        if (geometry_.drag(delta)) apply();
    }
    event->accept();
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == dragButton_) dragButton_ = Qt::NoButton;
    event->accept();
}

void ImageCanvas::keyPressEvent(QKeyEvent* event) {
    const auto report = [this, event](CanvasKey key) {
        if (callbacks_.onKey) callbacks_.onKey(key);
        event->accept();
    };
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: report(CanvasKey::next); return;
        case Qt::Key_Left:
        case Qt::Key_Up: report(CanvasKey::previous); return;
        default: break;
    }
    const QString text = event->text().toLower();
    syncBacking();
    if (text == u"f" || text == u"0") {
        geometry_.fit();
    } else if (text == u"1") {
        geometry_.perform(CanvasCommand::Kind::actual);
    } else if (text == u"+" || text == u"=") {
        geometry_.perform(CanvasCommand::Kind::zoomIn);
    } else if (text == u"-") {
        geometry_.perform(CanvasCommand::Kind::zoomOut);
    } else if (text == u"i") {
        report(CanvasKey::invert);
        return;
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    apply();
    event->accept();
}

}  // namespace zeltara

/*
 * Keeps the scale and centre offset of one picture in a view and changes them for zooming,
 * dragging and fitting. The setters for backing, view and picture size leave scale_ as it was, so
 * apply() must follow them. zoom(), pan() and fit() end in apply() when they change something, and
 * the other commands go through these three. While isFit_ is set, apply() overwrites scale and
 * offset; once it is cleared, a chosen zoom survives a resize.
 */
#include "Zeltara/Views/CanvasGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara {

namespace canvas {

double fitScale(QSizeF view, QSizeF picture) {
    if (picture.width() <= 0 || picture.height() <= 0 || view.width() <= 0 || view.height() <= 0) return 0;
    return std::min(view.width() / picture.width(), view.height() / picture.height());
}

QPointF clampOffset(QPointF offset, QSizeF picture, double scale, QSizeF view) {
    const auto clampAxis = [scale](double value, double pictureSide, double viewSide) {
        // Example: a side of 1000 at scale 0.5 in a view of 400 gives (500 + 400) / 2 - 60 = 390,
        // which leaves 60 points visible. The floor of 0 keeps the bounds of std::clamp in order
        // when both sides are tiny.
        const double limit = std::max(0.0, (pictureSide * scale + viewSide) / 2 - keptInView);
        return std::clamp(value, -limit, limit);
    };
    return {clampAxis(offset.x(), picture.width(), view.width()),
            clampAxis(offset.y(), picture.height(), view.height())};
}

long long zoomPercent(double scale, double backing) { return std::llround(scale * backing * 100); }

std::string zoomText(bool hasPicture, bool isFit, double scale, double backing) {
    if (!hasPicture) return "—";
    const std::string percent = zelt::numbers::integer(zoomPercent(scale, backing)) + "%";
    return isFit ? "Fit " + percent : percent;
}

}  // namespace canvas

void CanvasGeometry::setBacking(double backing, bool hasWindow) {
    hasWindow_ = hasWindow;
    // A backing of zero or less also becomes 2, so actualScale() has a usable divisor.
    backing_ = hasWindow && backing > 0 ? backing : 2;
}

void CanvasGeometry::setViewSize(QSizeF size) { view_ = size; }

bool CanvasGeometry::setPictureSize(QSizeF size) {
    // A new picture of the same size keeps the current zoom and offset.
    if (size == picture_) return false;
    picture_ = size;
    isFit_ = true;
    offset_ = {};
    return true;
}

void CanvasGeometry::apply() {
    if (!hasPicture()) return;
    if (isFit_) {
        scale_ = view_.width() > 0 ? fitScale() : 1;
        offset_ = {};
    }
    offset_ = canvas::clampOffset(offset_, picture_, scale_, view_);
}

bool CanvasGeometry::zoom(double requested, QPointF point) {
    const double fit = fitScale();
    const double lower = hasPicture() && view_.width() > 0 && fit > 0 ? fit / 2 : 0.5;
    const double upper = hasWindow_ ? 8 / backing_ : 4;
    // The upper limit is applied last and wins when a tiny picture's half fit lies above it;
    // std::clamp would not allow crossed bounds.
    const double next = std::min(std::max(requested, lower), upper);
    // A fitted picture goes on even at an equal scale, because isFit_ still has to be cleared.
    if (next == scale_ && !isFit_) return false;
    const QPointF centre = viewCentre() + offset_;
    const double ratio = scale_ > 0 ? next / scale_ : 1;
    // Example in one axis: with the centre at 200, the point at 300 and a ratio of 2, the centre
    // moves to 100; what was 100 right of it is now 200 right, still at 300.
    const QPointF moved = point - (point - centre) * ratio;
    offset_ = moved - viewCentre();
    scale_ = next;
    isFit_ = false;
    apply();
    return true;
}

void CanvasGeometry::fit() {
    isFit_ = true;
    apply();
}

void CanvasGeometry::perform(CanvasCommand::Kind kind) {
    switch (kind) {
        case CanvasCommand::Kind::fit: fit(); return;
        case CanvasCommand::Kind::actual: zoom(actualScale(), viewCentre()); return;
        case CanvasCommand::Kind::zoomIn: zoom(scale_ * canvas::zoomStep, viewCentre()); return;
        case CanvasCommand::Kind::zoomOut: zoom(scale_ / canvas::zoomStep, viewCentre()); return;
    }
}

void CanvasGeometry::toggleFit(QPointF point) {
    if (!isFit_ && scale_ >= 0.98 / backing_) {
        fit();
    } else {
        zoom(actualScale(), point);
    }
}

bool CanvasGeometry::drag(QPointF delta) {
    const bool roomless = hasPicture() && view_.width() > 0 ? scale_ <= fitScale() : scale_ <= 1;
    if (isFit_ && roomless) return false;
    pan(delta);
    return true;
}

void CanvasGeometry::pan(QPointF delta) {
    // Cleared before apply(), which would otherwise reset the offset to zero.
    isFit_ = false;
    offset_ += delta;
    apply();
}

QRectF CanvasGeometry::pictureRect() const {
    const QSizeF shown = picture_ * scale_;
    const QPointF centre = viewCentre() + offset_;
    return {centre.x() - shown.width() / 2, centre.y() - shown.height() / 2, shown.width(), shown.height()};
}

}  // namespace zeltara

#pragma once

// Where an image canvas shows its picture: the fitted or chosen scale (points per picture
// pixel), the displacement of the picture's centre from the view's centre, and the zoom text.
// Pure geometry without pixels; offsets are in Qt's orientation (y grows downwards).

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <string>

#include "Zeltara/Views/CanvasCommand.hpp"

namespace zeltara {

namespace canvas {

// At least this many points of a panned picture stay in view at every edge.
inline constexpr double keptInView = 60;
// The factor of one zoom step (buttons, keys).
inline constexpr double zoomStep = 1.4;

// The smaller of the two axis ratios view ÷ picture; 0 when either has no area.
double fitScale(QSizeF view, QSizeF picture);
// Each axis limited so that the picture's inner edge stays `keptInView` points from the view's
// opposite edge (all of a smaller picture stays in view).
QPointF clampOffset(QPointF offset, QSizeF picture, double scale, QSizeF view);
// Rounded half away from zero.
long long zoomPercent(double scale, double backing);
// "Fit 37%" while fitted, "250%" otherwise, "—" without a picture.
std::string zoomText(bool hasPicture, bool isFit, double scale, double backing);

}  // namespace canvas

class CanvasGeometry final {
public:
    // The backing scale factor of the view's window, or 2 (and a lower zoom limit) without one.
    void setBacking(double backing, bool hasWindow);
    void setViewSize(QSizeF size);
    // A picture of another size is fitted and centred again. Returns whether the size changed.
    bool setPictureSize(QSizeF size);
    void setMirrored(bool mirrored) { mirrored_ = mirrored; }

    // Re-fits a fitted picture and clamps the offset; called after every change.
    void apply();
    // Zooms to `requested` (within the limits) keeping the picture point under `point` (view
    // coordinates) in place. False when nothing changed.
    bool zoom(double requested, QPointF point);
    void perform(CanvasCommand::Kind kind);
    // Back to fit from about actual size or more; otherwise to actual size about the point.
    void toggleFit(QPointF point);
    void fit();
    // Moves the picture by a drag; ignored while a fitted picture is no larger than the view.
    // Returns whether it moved.
    bool drag(QPointF delta);
    // Moves the picture by a trackpad scroll (the caller decides between pan and zoom).
    void pan(QPointF delta);

    double scale() const { return scale_; }
    QPointF offset() const { return offset_; }
    bool isFit() const { return isFit_; }
    bool mirrored() const { return mirrored_; }
    bool hasPicture() const { return picture_.width() > 0; }
    QSizeF pictureSize() const { return picture_; }
    QSizeF viewSize() const { return view_; }
    double backing() const { return backing_; }
    double fitScale() const { return canvas::fitScale(view_, picture_); }
    double actualScale() const { return 1 / backing_; }
    // The picture's rectangle in view coordinates.
    QRectF pictureRect() const;
    // Nearest-neighbour above 300 %, smooth up to it.
    bool magnifiesSharply() const { return scale_ * backing_ > 3; }
    std::string zoomText() const { return canvas::zoomText(hasPicture(), isFit_, scale_, backing_); }

private:
    QPointF viewCentre() const { return {view_.width() / 2, view_.height() / 2}; }

    QSizeF view_;
    QSizeF picture_{0, 0};
    double backing_ = 2;
    bool hasWindow_ = false;
    double scale_ = 1;
    QPointF offset_;
    bool isFit_ = true;
    bool mirrored_ = false;
};

}  // namespace zeltara

#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Zeltara/Views/CanvasCommand.hpp"
#include "Zeltara/Views/CanvasGeometry.hpp"
#include "Zeltara/Views/CanvasRenderer.hpp"
#include "Zeltara/Views/DecodedImage.hpp"
#include "Zeltara/Views/ImageAdjustment.hpp"

namespace zeltara {

class ImageDecoder;

// What the owner of an image canvas sets on every refresh.
struct CanvasInputs {
    std::optional<std::filesystem::path> file;  // none shows nothing
    ImageAdjustment adjustment;
    bool mirrored = false;
    CanvasCommand command;
    bool isActive = true;
};

// What a canvas reports back. Zoom texts arrive on a later turn of the event loop ("—" at once
// while no picture is shown); the others synchronously from the event handlers.
struct CanvasCallbacks {
    std::function<void(const std::string& zoomText)> onZoom;
    std::function<void()> onActivate;
    std::function<void(CanvasKey)> onKey;
    // Brightness change, contrast change (from a right-drag or an Alt-drag). Without it a
    // right-drag pans, since there is nothing to adjust.
    std::function<void(double, double)> onAdjust;
};

// One picture file on black that the user zooms (wheel, pinch, keys, double-click), pans
// (drag, trackpad scroll) and adjusts (the owner's brightness, contrast and inversion).
// Zooming and panning only move the picture; adjustments re-render the kept decoded bitmap
// off the main thread. The picture is decoded for what the view shows of it fitted, and decoded
// again for the screen when the view grows past that, or in more detail (bounded) when zoomed
// past it. Main thread only.
class ImageCanvas final : public QWidget {
public:
    explicit ImageCanvas(bool takesFocus = false, QWidget* parent = nullptr,
                         ImageDecoder* decoder = nullptr);

    void setCallbacks(CanvasCallbacks callbacks) { callbacks_ = std::move(callbacks); }
    // The refresh: applies the owner's inputs in order (picture, mirroring, then the command,
    // each id carried out once).
    void update(const CanvasInputs& inputs);

    const CanvasGeometry& geometry() const { return geometry_; }
    const std::optional<DecodedImage>& shown() const { return shown_; }
    // The words shown in place of a picture that could not be shown (damaged, unreadable).
    const QString& refusal() const { return refusal_; }
    const CanvasRenderer& renderer() const { return renderer_; }
    std::string zoomText() const { return geometry_.zoomText(); }
    // The most the screen can show: a fitted picture is never decoded larger.
    int displayLongSide() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPicture(std::optional<DecodedImage> picture, const std::string& refusal);
    // Re-fits, clamps, repaints and reports the zoom; asks for detail when zoomed past the decode.
    void apply();
    void syncBacking();
    void requestPicture();
    bool hasSize() const;
    int viewLongSide() const;
    int wantedLongSide() const;

    bool takesFocus_;
    ImageDecoder& decoder_;
    CanvasRenderer renderer_;
    CanvasGeometry geometry_;
    CanvasCallbacks callbacks_;
    CanvasInputs inputs_;
    std::int64_t lastCommand_ = 0;
    std::optional<DecodedImage> shown_;
    QString refusal_;
    int firstLongSide_ = 0;  // the view's long side when the file was first requested
    int moreLongSide_ = 0;   // 0 until a grown view or a zoom needs more than the first decode
    bool requestWaits_ = false;  // inputs arrived before the view had a size
    QPointF lastDrag_;
    Qt::MouseButton dragButton_ = Qt::NoButton;
};

}  // namespace zeltara

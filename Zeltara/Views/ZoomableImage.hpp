#pragma once

#include <QWidget>

#include <filesystem>
#include <string>

#include "Zeltara/Views/CanvasCommand.hpp"

class QLabel;
class QToolButton;

namespace zeltara {

class ImageCanvas;
class ImageDecoder;

// The texts of the zoomable image, apart from the widgets.
namespace zoomable {
QString accessibleName(const std::string& zoomText);
}  // namespace zoomable

// A photographed or scanned document on an image canvas, with a small floating bar in the
// bottom-right corner: the zoom read-out and Fit, 1:1, zoom out and zoom in. No adjustments and
// no mirroring. Main thread only.
class ZoomableImage final : public QWidget {
public:
    explicit ZoomableImage(const std::filesystem::path& file, QWidget* parent = nullptr,
                           ImageDecoder* decoder = nullptr);

    const std::string& zoomText() const { return zoom_; }
    const CanvasCommand& command() const { return command_; }
    ImageCanvas& canvas() { return *canvas_; }
    QWidget& bar() { return *bar_; }
    // Sends a new command of `kind` to the canvas (what the bar's buttons do).
    void send(CanvasCommand::Kind kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeBar();

    std::filesystem::path file_;
    CanvasCommand command_;
    std::string zoom_ = "Fit";
    ImageCanvas* canvas_;
    QWidget* bar_;
    QLabel* readOut_;
};

}  // namespace zeltara

#pragma once

#include <QWidget>

#include <filesystem>

class QLabel;
class QScrollArea;

namespace zeltara {

// A photo or scan of the Medical folder, fitted to the width and zoomable with Ctrl and the
// wheel. The picture is decoded on the thread pool (turned as its orientation tag says).
// Main thread only.
class ImagePreview final : public QWidget {
public:
    explicit ImagePreview(const std::filesystem::path& file, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showScaled();

    QScrollArea* scroll_;
    QLabel* picture_;
    QImage image_;
    double zoom_ = 1;  // relative to the fitted width
};

}  // namespace zeltara

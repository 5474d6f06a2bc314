#pragma once

#include <QWidget>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Background/NewestJob.hpp"
#include "Zeltara/Imaging/ExportInfo.hpp"
#include "Zeltara/Imaging/RadiographState.hpp"

class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;
class QHBoxLayout;

namespace zeltara {

class AppModel;
class GalleryItem;
class ImageDecoder;
class RadiographPane;

// The "pictures" mode of an imaging study: a gallery, one pane or two side by side on image
// canvases, a toolbar with zoom, brightness, contrast, inversion, reset, compare and open.
// Adjustments change the display only. While comparing it sets the model's compact imaging
// layout, and clears it when it goes away. "PNG-export.json" is read off the main thread.
// Main thread only.
class RadiographViewer final : public QWidget {
public:
    // Toolbar variants, widest first.
    enum class ToolbarFit { full, compact, tight };

    RadiographViewer(AppModel& model, std::vector<std::string> files, QWidget* parent = nullptr,
                     ImageDecoder* decoder = nullptr);
    ~RadiographViewer() override;

    const RadiographState& state() const { return state_; }
    const exportinfo::Entries& info() const { return info_; }
    ToolbarFit toolbarFit() const { return toolbarFit_; }
    RadiographPane& pane(int index) { return *panes_[std::size_t(index)]; }
    GalleryItem& galleryItem(int position) { return *items_[std::size_t(position)]; }
    QToolButton& compareButton() { return *compare_; }
    QToolButton& resetButton() { return *reset_; }
    QLabel& zoomLabel() { return *zoomLabel_; }

    void setCompare(bool on);
    void select(int position);
    void zoom(CanvasCommand::Kind kind);
    void reset();
    void openSelected() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<std::filesystem::path> fileURL(const std::string& relative) const;
    void loadInfo();
    void refresh();
    void fitToolbar();
    void applyToolbarFit(ToolbarFit fit);
    QWidget* buildToolbar();
    QWidget* buildGallery();

    AppModel& model_;
    ImageDecoder* decoder_;
    RadiographState state_;
    exportinfo::Entries info_;
    ToolbarFit toolbarFit_ = ToolbarFit::full;
    bool refreshing_ = false;
    NewestJob infoJob_{this};

    QWidget* toolbar_ = nullptr;
    QHBoxLayout* toolbarRow_ = nullptr;
    std::vector<QToolButton*> labelledButtons_;
    QLabel* zoomLabel_ = nullptr;
    QSlider* brightness_ = nullptr;
    QSlider* contrast_ = nullptr;
    QToolButton* invert_ = nullptr;
    QToolButton* reset_ = nullptr;
    QToolButton* compare_ = nullptr;
    QWidget* flexibleSpace_ = nullptr;
    QScrollArea* gallery_ = nullptr;
    std::vector<GalleryItem*> items_;
    std::array<RadiographPane*, 2> panes_{};
};

}  // namespace zeltara

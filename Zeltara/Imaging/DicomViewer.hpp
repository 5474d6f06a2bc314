#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "Zeltara/Imaging/DicomJobs.hpp"

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QToolButton;

namespace zeltara {

class AppModel;
class DicomDetailsPanel;
class DicomDetailsPopover;
class DicomImageArea;
class DicomSeriesPane;
class DicomSliderRow;
class DicomToolbar;

// The DICOM series of one study folder: the series list, the toolbar (window presets, readout,
// invert, reset, zoom, details), the image area, the slider row and the details panel; compact
// below 820 pixels. The viewer holds the state and the operations; the panels show what it
// hands them and report the user's choices back. Listing, decoding and the rendering of large
// pictures run through DicomJobs; a decode whose result arrives for a file that is no longer
// the current one is dropped here. Every member runs on the main thread.
class DicomViewer final : public QWidget {
public:
    DicomViewer(AppModel& model, std::filesystem::path folder, QWidget* parent = nullptr);
    ~DicomViewer() override;

    // ---- State ----
    const std::vector<zelt::DICOMFile::Series>& series() const { return series_; }
    // The files of the folder cut short before their picture, which no series holds.
    const std::vector<std::filesystem::path>& cutShort() const { return cutShort_; }
    const std::string& seriesID() const { return seriesID_; }
    int index() const { return index_; }
    const std::optional<zelt::DICOMPixels>& pixels() const { return pixels_; }
    const std::optional<std::string>& error() const { return error_; }
    bool loading() const { return loading_; }
    // The display window (named apart from QWidget's width).
    double windowCenter() const { return center_; }
    double windowWidth() const { return width_; }
    bool inverted() const { return invert_; }
    const std::string& preset() const { return preset_; }
    double zoom() const { return zoom_; }
    QPointF pan() const { return pan_; }
    bool compact() const { return compact_; }
    std::uint64_t renderGeneration() const { return jobs_.renderGeneration(); }
    const zelt::DICOMFile::Series* current() const;
    const zelt::DICOMFile* file() const;
    DicomImageArea& area() { return *area_; }
    QComboBox& presetPicker();
    QLabel& readoutLabel();
    QListWidget& seriesList();
    QLabel& cutShortLabel();
    QWidget& detailsPanel();
    QWidget& zoomGroup();
    QToolButton& zoomMenuButton();
    QToolButton& fitButton();
    QWidget& sliderRow();

    // ---- Operations ----
    void chooseSeries(const std::string& id);
    void choosePreset(const std::string& id);
    void setInverted(bool invert);
    void reset();
    void step(int delta);
    void setIndex(int index);
    void zoomIn();
    void zoomOut();
    void fit();
    void setShowInfo(bool on);
    // A drag on the image by `translation` points; `alt` pans instead.
    void drag(QPointF translation, bool alt);
    void endDrag();
    // One wheel event over the image (see dicomview::scroll).
    void scrolled(double deltaY, bool precise, bool control);
    bool key(int key, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct DragStart {
        double center;
        double width;
        QPointF pan;
    };

    void loadSeries();
    void loadImage();
    void imageLoaded(const std::filesystem::path& path, std::optional<zelt::DICOMPixels> pixels,
                     std::optional<std::string> failure);
    void applyPreset(bool render);
    void render();
    void showPicture(const std::optional<zelt::GreyImage>& image);
    void setView(double zoom, QPointF pan);
    void refresh();
    void refreshDetails();
    void applyCompact();
    void toggleInfoPopover();
    void connectToolbar();

    AppModel& model_;
    std::filesystem::path folder_;
    std::vector<zelt::DICOMFile::Series> series_;
    std::vector<std::filesystem::path> cutShort_;
    std::string seriesID_;
    int index_ = 0;
    std::optional<zelt::DICOMPixels> pixels_;
    double center_ = 0;
    double width_ = 1;
    bool invert_ = false;
    std::string preset_ = "stored";
    std::optional<std::string> error_;
    bool loading_ = true;
    std::string windowSeries_;
    std::optional<DragStart> dragStart_;
    double zoom_ = 1;
    QPointF pan_;
    double scrollRest_ = 0;
    bool showInfo_ = true;
    bool compact_ = false;
    bool started_ = false;
    std::string loadedKey_;
    DicomJobs jobs_{*this};

    DicomSeriesPane* seriesPane_ = nullptr;
    DicomToolbar* toolbar_ = nullptr;
    DicomImageArea* area_ = nullptr;
    DicomSliderRow* sliderRow_ = nullptr;
    QFrame* detailsDivider_ = nullptr;
    DicomDetailsPanel* details_ = nullptr;
    DicomDetailsPopover* popover_ = nullptr;
};

}  // namespace zeltara

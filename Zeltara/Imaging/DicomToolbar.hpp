#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Zeltara/Imaging/DicomViewerRules.hpp"

class QComboBox;
class QLabel;
class QToolButton;

namespace zeltara {

// The DICOM viewer's toolbar: the window preset picker, the level and width readout, invert,
// reset, the zoom buttons (a zoom menu when compact) and the details switch (a details button
// when compact). It shows what its owner hands it and reports the user's choices through the
// callbacks; changes it is handed report nothing. Main thread only.
class DicomToolbar final : public QWidget {
public:
    explicit DicomToolbar(QWidget* parent = nullptr);

    // The presets offered, then "Adjusted by hand" when `preset` is the custom window.
    void setPresets(const std::vector<dicomview::Preset>& offered, const std::string& preset);
    void setWindow(double center, double width);
    void setInverted(bool inverted);
    void setZoom(double zoom, QPointF pan);
    void setShowInfo(bool on);
    void setCompact(bool compact);

    QComboBox& presetPicker() { return *picker_; }
    QLabel& readoutLabel() { return *readout_; }
    QWidget& zoomGroup() { return *zoomGroup_; }
    QToolButton& zoomMenuButton() { return *zoomMenu_; }
    QToolButton& fitButton() { return *fit_; }
    // The compact details button, under which the details pop up.
    QToolButton& detailsButton() { return *detailsButton_; }

    std::function<void(const std::string& preset)> presetChosen;
    std::function<void(bool inverted)> invertToggled;
    std::function<void()> resetClicked;
    std::function<void()> zoomInClicked;
    std::function<void()> zoomOutClicked;
    std::function<void()> fitClicked;
    std::function<void(bool on)> showInfoToggled;
    std::function<void()> detailsClicked;

private:
    QComboBox* picker_ = nullptr;
    QLabel* readout_ = nullptr;
    QToolButton* invertButton_ = nullptr;
    QToolButton* resetButton_ = nullptr;
    QWidget* zoomGroup_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* fit_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomMenu_ = nullptr;
    QToolButton* detailsToggle_ = nullptr;
    QToolButton* detailsButton_ = nullptr;
    double zoom_ = 1;
    QPointF pan_;
    bool updating_ = false;
};

}  // namespace zeltara

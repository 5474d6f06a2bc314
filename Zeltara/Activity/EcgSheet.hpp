#pragma once

// The sheet of one ECG recording: title and details, the window picker (segments, or a slider
// for a long recording), the waveform of the chosen ten seconds and the note. It reads the
// recording's samples off the GUI thread when it opens. Main thread only.

#include <QDialog>

#include <vector>

#include "ZeltCore/store/Row.hpp"
#include "Zeltara/Activity/EcgRules.hpp"

class QHBoxLayout;
class QLabel;
class QSlider;

namespace zeltara {
class AppModel;
class SegmentedControl;
}  // namespace zeltara

namespace zeltara::activity {

class EcgPlot;

class EcgSheet final : public QDialog {
    Q_OBJECT
public:
    EcgSheet(AppModel& model, zelt::Row row, QWidget* parent = nullptr);

    bool samplesLoaded() const { return loaded_; }
    long long window() const { return window_; }
    void setWindow(long long start);
    EcgPlot* plot() const { return plot_; }
    SegmentedControl* segments() const { return segments_; }
    QSlider* slider() const { return slider_; }

private:
    void applySamples(std::vector<double> samples, double rate);
    void buildPicker();

    zelt::Row row_;
    std::vector<double> samples_;
    double rate_ = 512;
    long long window_ = 0;
    bool loaded_ = false;
    QLabel* subtitle_;
    QHBoxLayout* pickerRow_;
    SegmentedControl* segments_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* sliderLabel_ = nullptr;
    EcgPlot* plot_;
};

}  // namespace zeltara::activity

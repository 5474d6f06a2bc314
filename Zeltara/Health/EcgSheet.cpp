/*
 * Shows one ECG recording in a modal dialog, ten seconds at a time. The constructor lays out the
 * header, picker and plot around an empty recording, then starts a background read of the sample
 * file. When the read ends, applySamples stores the samples and rate, rebuilds the picker to fit
 * the length and draws the current window. From then on the picker's signals go to setWindow,
 * which brings the control, the label and the plot into line with one start second.
 */
#include "Zeltara/Health/EcgSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ZeltCore/health/ECGRecordings.hpp"
#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Health/EcgPlot.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/SegmentedControl.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::activity {

EcgSheet::EcgSheet(AppModel& model, zelt::Row row, QWidget* parent) : QDialog(parent), row_(std::move(row)) {
    setObjectName(QStringLiteral("ecgSheet"));
    setWindowTitle(qt(sheetTitle(row_)));
    setModal(true);
    setFixedWidth(900);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(qt(sheetTitle(row_)), {TextStyle::title3, std::nullopt, 1, QFont::DemiBold, false, {}}));
    subtitle_ = styledLabel(qt(sheetSubtitle(row_, rate_)), TextStyle::caption, SystemColor::secondaryText);
    titles->addWidget(subtitle_);
    header->addLayout(titles);
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done, 0, Qt::AlignVCenter);
    column->addLayout(header);

    pickerRow_ = new QHBoxLayout;
    column->addLayout(pickerRow_);
    plot_ = new EcgPlot(this);
    column->addWidget(plot_);
    column->addWidget(styledLabel(QStringLiteral("Apple Watch single-lead ECG as exported by Health. For viewing only; the "
                                                 "classification is Apple's, not a diagnosis."),
                                  {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, {}}));
    // With no samples loaded yet this offers a single window, so the picker row isn't blank during
    // the read.
    buildPicker();

    const auto path = row_.string("path");
    const auto library = model.library();
    // Without a file path or an open library there is nothing to read, and the sheet stays up with
    // its header and an empty plot.
    if (!path || !library) return;
    // The path is resolved here and captured by value, so the background job needs neither the
    // sheet nor the library.
    const std::filesystem::path file = library->paths().absolute(*path);
    runInBackground(
        this, [file] { return zelt::health::ecgSamples(file); },
        [this](zelt::health::ECGSamples read) { applySamples(std::move(read.samples), read.rate); });
}

// The samples and rate must be stored before the calls below, which derive the subtitle, the
// number of windows and the curve from them. setWindow comes last because it sets the value of the
// control that buildPicker has just made.
void EcgSheet::applySamples(std::vector<double> samples, double rate) {
    samples_ = std::move(samples);
    rate_ = rate;
    loaded_ = true;
    subtitle_->setText(qt(sheetSubtitle(row_, rate_)));
    buildPicker();
    setWindow(window_);
}

void EcgSheet::buildPicker() {
    clearLayout(*pickerRow_);
    // The old controls are gone from the row, so their pointers are cleared before one kind is
    // built. Afterwards just one of segments_ and slider_ is set, and setWindow tells by that
    // which to update.
    segments_ = nullptr;
    slider_ = nullptr;
    sliderLabel_ = nullptr;
    const EcgWindows windows = ecgWindows(samples_.size(), rate_);
    if (windows.slider) {
        // Hundreds of segments would not fit: one slider over the window starts instead.
        slider_ = new QSlider(Qt::Horizontal, this);
        slider_->setAccessibleName(QStringLiteral("Window"));
        // The slider counts windows, not seconds: index 7 stands for second 70. A page step of 6
        // therefore moves one minute.
        slider_->setRange(0, static_cast<int>(windows.count - 1));
        slider_->setPageStep(6);
        sliderLabel_ = styledLabel(QString(), TextStyle::body);
        sliderLabel_->setMinimumWidth(120);
        connect(slider_, &QSlider::valueChanged, this, [this](int index) { setWindow(static_cast<long long>(index) * 10); });
        pickerRow_->addWidget(slider_, 1);
        pickerRow_->addWidget(sliderLabel_);
    } else {
        std::vector<SegmentedControl::Option> options;
        for (std::size_t i = 0; i < windows.count; ++i) {
            const long long start = static_cast<long long>(i) * 10;
            // The option's value is the start second as text, which the handler below parses back
            // with stoll.
            options.push_back({std::to_string(start), qt(windowLabel(windows, start))});
        }
        segments_ = new SegmentedControl(QStringLiteral("Window"), std::move(options), this);
        connect(segments_, &SegmentedControl::valueChanged, this,
                [this](const std::string& value) { setWindow(std::stoll(value)); });
        pickerRow_->addWidget(segments_);
        pickerRow_->addStretch(1);
    }
}

void EcgSheet::setWindow(long long start) {
    const EcgWindows windows = ecgWindows(samples_.size(), rate_);
    // Rounds down to a window start and then keeps it within the recording. With 25 seconds there
    // are 3 windows, so 17 becomes 10 and a request for 40 ends at 20.
    window_ = std::clamp(start - start % 10, 0LL, static_cast<long long>(windows.count - 1) * 10);
    if (segments_) segments_->setValue(std::to_string(window_));
    if (slider_) {
        // Setting the slider would emit valueChanged and enter this method again, so its signals
        // are held back for the rest of this block.
        const QSignalBlocker blocker(slider_);
        slider_->setValue(static_cast<int>(window_ / 10));
        sliderLabel_->setText(qt(windowLabel(windows, window_)));
    }
    plot_->setPoints(windowPoints(samples_, rate_, window_));
}

}  // namespace zeltara::activity

#include "Zeltara/Imaging/DicomViewer.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Zeltara/Imaging/DicomDetails.hpp"
#include "Zeltara/Imaging/DicomImageArea.hpp"
#include "Zeltara/Imaging/DicomViewerRules.hpp"
#include "Zeltara/Imaging/ScrollPaging.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara {
namespace {

QToolButton* iconButton(std::string_view symbol, const QString& name, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::icon(symbol));
    button->setAccessibleName(name);
    button->setToolTip(plainToolTip(tip));
    button->setAutoRaise(true);
    return button;
}

QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Posts `work`'s outcome to the main thread while `self` lives.
template <class Self, class Deliver>
void deliver(QPointer<Self> self, Deliver&& delivered) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [self, delivered = std::forward<Deliver>(delivered)]() mutable {
                if (self) delivered(*self);
            },
            Qt::QueuedConnection);
    }
}

QImage toQImage(const zelt::GreyImage& grey) {
    QImage image(grey.width, grey.height, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height; ++y)
        std::memcpy(image.scanLine(y), grey.pixels.data() + std::size_t(y) * std::size_t(grey.width), std::size_t(grey.width));
    return image;
}

}  // namespace

DicomViewer::DicomViewer(AppModel& model, std::filesystem::path folder, QWidget* parent)
    : QWidget(parent), model_(model), folder_(std::move(folder)) {
    showInfo_ = flagOf(model_.defaults(), keys::dicomShowInfo);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    listPane_ = new QWidget(this);
    auto* listColumn = new QVBoxLayout(listPane_);
    listColumn->setContentsMargins(0, 8, 0, 0);
    listColumn->setSpacing(4);
    auto* heading = styledLabel(QStringLiteral("Series on the disc"), TextStyle::caption, SystemColor::secondaryText, listPane_);
    heading->setContentsMargins(10, 0, 10, 0);
    listColumn->addWidget(heading);
    list_ = new QListWidget(listPane_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWordWrap(true);
    list_->setAccessibleName(QStringLiteral("Series on the disc"));
    listColumn->addWidget(list_, 1);
    listProgress_ = styledLabel(QStringLiteral("Reading the disc…"), TextStyle::callout, SystemColor::secondaryText, listPane_);
    listProgress_->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(listProgress_);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int chosen) {
        if (refreshing_ || chosen < 0 || std::size_t(chosen) >= series_.size()) return;
        const std::string id = series_[std::size_t(chosen)].id;
        // Applied on the next turn, not inside the list's own selection change.
        QTimer::singleShot(0, this, [this, id] { chooseSeries(id); });
    });
    row->addWidget(listPane_);
    row->addWidget(divider(Qt::Vertical, this));

    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = buildToolbar();
    column->addWidget(toolbar_);
    column->addWidget(divider(Qt::Horizontal, main));
    area_ = new DicomImageArea(main);
    area_->dragged = [this](QPointF translation, bool alt) { drag(translation, alt); };
    area_->dragEnded = [this] { endDrag(); };
    area_->doubleTapped = [this] { fit(); };
    area_->keyPressed = [this](QKeyEvent& event) { return key(event.key(), event.text()); };
    area_->installEventFilter(new ScrollPaging(
        [this] { return area_->hovered() && model_.selection() == SidebarItem::imaging; },
        [this](double deltaY, bool precise, bool control) { scrolled(deltaY, precise, control); }, area_));
    column->addWidget(area_, 1);
    sliderRow_ = buildSliderRow();
    column->addWidget(sliderRow_);
    row->addWidget(main, 1);

    detailsDivider_ = divider(Qt::Vertical, this);
    row->addWidget(detailsDivider_);
    details_ = new QScrollArea(this);
    details_->setFixedWidth(215);
    details_->setWidgetResizable(true);
    details_->setFrameShape(QFrame::NoFrame);
    details_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    details_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(details_);

    applyCompact();
    refresh();
}

DicomViewer::~DicomViewer() {
    if (imageJobCancelled_) imageJobCancelled_->store(true);
}

QWidget* DicomViewer::buildToolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 7, 10, 7);
    picker_ = new QComboBox(bar);
    picker_->setAccessibleName(QStringLiteral("Window"));
    picker_->setToolTip(plainToolTip(QStringLiteral("Window: which range of values is shown from black to white")));
    picker_->setMinimumWidth(90);
    connect(picker_, &QComboBox::activated, this, [this](int chosen) {
        if (!refreshing_ && chosen >= 0) choosePreset(picker_->itemData(chosen).toString().toStdString());
    });
    row->addWidget(picker_);
    readout_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, bar);
    readout_->setFont(look::tabularDigits(readout_->font()));
    readout_->setToolTip(plainToolTip(QStringLiteral(
        "Level (centre) sets brightness, width sets contrast. Drag on the image: left–right changes width, up–down changes level.")));
    readout_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(readout_);
    invertButton_ = iconButton("circle.lefthalf.filled", QStringLiteral("Invert"), QStringLiteral("Swap black and white (I)"), bar);
    invertButton_->setCheckable(true);
    connect(invertButton_, &QToolButton::toggled, this, [this](bool on) {
        if (!refreshing_) setInverted(on);
    });
    row->addWidget(invertButton_);
    resetButton_ = iconButton("arrow.counterclockwise", QStringLiteral("Reset"),
                              QStringLiteral("Back to the stored window, normal colours and the whole image (R)"), bar);
    connect(resetButton_, &QToolButton::clicked, this, [this] { reset(); });
    row->addWidget(resetButton_);
    row->addStretch(1);

    const QString zoomTip = QStringLiteral("Zoom (+ / −, pinch, or Ctrl-scroll); hold Alt and drag to move the picture; 0 fits it again");
    zoomGroup_ = new QWidget(bar);
    zoomGroup_->setToolTip(plainToolTip(zoomTip));
    auto* group = new QHBoxLayout(zoomGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    zoomOut_ = iconButton("minus.magnifyingglass", QStringLiteral("Zoom Out"), zoomTip, zoomGroup_);
    fit_ = iconButton("arrow.up.left.and.arrow.down.right", QStringLiteral("Fit"), zoomTip, zoomGroup_);
    zoomIn_ = iconButton("plus.magnifyingglass", QStringLiteral("Zoom In"), zoomTip, zoomGroup_);
    connect(zoomOut_, &QToolButton::clicked, this, [this] { zoomOut(); });
    connect(fit_, &QToolButton::clicked, this, [this] { fit(); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { zoomIn(); });
    for (auto* button : {zoomOut_, fit_, zoomIn_}) group->addWidget(button);
    row->addWidget(zoomGroup_);
    zoomMenu_ = iconButton("magnifyingglass", QStringLiteral("Zoom"), zoomTip, bar);
    zoomMenu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(zoomMenu_);
    menu->addAction(QStringLiteral("Zoom In"), this, [this] { zoomIn(); });
    menu->addAction(QStringLiteral("Zoom Out"), this, [this] { zoomOut(); });
    menu->addAction(QStringLiteral("Fit the Whole Image"), this, [this] { fit(); });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const auto actions = menu->actions();
        actions[0]->setEnabled(zoom_ < dicomview::maximumZoom);
        actions[1]->setEnabled(zoom_ > dicomview::minimumZoom);
        actions[2]->setEnabled(zoom_ != 1 || !pan_.isNull());
    });
    zoomMenu_->setMenu(menu);
    row->addWidget(zoomMenu_);

    detailsToggle_ = iconButton("sidebar.right", QStringLiteral("Details"), QStringLiteral("Show or hide the image's DICOM details"), bar);
    detailsToggle_->setCheckable(true);
    connect(detailsToggle_, &QToolButton::toggled, this, [this](bool on) {
        if (!refreshing_) setShowInfo(on);
    });
    row->addWidget(detailsToggle_);
    detailsButton_ = iconButton("info.circle", QStringLiteral("Details"), QStringLiteral("The image's DICOM details"), bar);
    connect(detailsButton_, &QToolButton::clicked, this, [this] { toggleInfoPopover(); });
    row->addWidget(detailsButton_);
    return bar;
}

QWidget* DicomViewer::buildSliderRow() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(10);
    previous_ = iconButton("chevron.left", QStringLiteral("Previous image"), QStringLiteral("Previous image"), bar);
    next_ = iconButton("chevron.right", QStringLiteral("Next image"), QStringLiteral("Next image"), bar);
    slider_ = new QSlider(Qt::Horizontal, bar);
    slider_->setAccessibleName(QStringLiteral("Image in the series"));
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    position_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, bar);
    position_->setFont(look::tabularDigits(position_->font()));
    position_->setFixedWidth(62);
    position_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!refreshing_) setIndex(value);
    });
    row->addWidget(previous_);
    row->addWidget(slider_, 1);
    row->addWidget(next_);
    row->addWidget(position_);
    return bar;
}

const zelt::DICOMFile::Series* DicomViewer::current() const {
    for (const auto& one : series_) {
        if (one.id == seriesID_) return &one;
    }
    return nullptr;
}

const zelt::DICOMFile* DicomViewer::file() const {
    const auto* shown = current();
    if (!shown || index_ < 0 || std::size_t(index_) >= shown->files.size()) return nullptr;
    return &shown->files[std::size_t(index_)];
}

QWidget& DicomViewer::detailsPanel() { return *details_; }

void DicomViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    loadSeries();
}

void DicomViewer::loadSeries() {
    QPointer<DicomViewer> self(this);
    QThreadPool::globalInstance()->start([self, folder = folder_] {
        auto found = zelt::DICOMFile::series(folder);
        deliver(self, [found = std::move(found)](DicomViewer& viewer) mutable {
            viewer.series_ = std::move(found);
            viewer.loading_ = false;
            const auto first = dicomview::firstSeries(
                viewer.series_, viewer.model_.defaults().string(keys::dicomSeries.name));
            if (!first) {
                viewer.error_ = "No DICOM images were found in this study's folder.";
                viewer.refresh();
                return;
            }
            const auto& chosen = viewer.series_[*first];
            viewer.index_ = dicomview::middleIndex(chosen.files.size());
            viewer.seriesID_ = chosen.id;
            viewer.loadImage();
            viewer.refresh();
        });
    });
}

void DicomViewer::loadImage() {
    const std::string key = seriesID_ + "|" + std::to_string(index_);
    if (key == loadedKey_) return;
    loadedKey_ = key;
    // A new key cancels the job that is running.
    if (imageJobCancelled_) imageJobCancelled_->store(true);
    const auto* shown = file();
    if (!shown) return;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    imageJobCancelled_ = cancelled;
    QPointer<DicomViewer> self(this);
    QThreadPool::globalInstance()->start([self, cancelled, decoded = *shown] {
        if (cancelled->load()) return;
        std::optional<zelt::DICOMPixels> pixels;
        std::optional<std::string> failure;
        try {
            pixels = decoded.pixels(0);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        deliver(self, [cancelled, path = decoded.path, pixels = std::move(pixels),
                       failure = std::move(failure)](DicomViewer& viewer) mutable {
            if (cancelled->load()) return;
            viewer.imageLoaded(path, std::move(pixels), std::move(failure));
        });
    });
}

void DicomViewer::imageLoaded(const std::filesystem::path& path, std::optional<zelt::DICOMPixels> pixels,
                              std::optional<std::string> failure) {
    const auto* shown = file();
    if (!shown || shown->path != path) return;
    if (!pixels) {
        pixels_.reset();
        area_->setPicture(QImage());
        error_ = failure.value_or("The picture could not be read.");
        refresh();
        return;
    }
    pixels_ = std::move(pixels);
    error_.reset();
    if (windowSeries_ == seriesID_) {
        if (preset_ != dicomview::customID) applyPreset(false);
    } else {
        windowSeries_ = seriesID_;
        preset_ = "stored";
        applyPreset(false);
        if (const auto window = dicomview::launchWindow(model_.defaults().string(keys::dicomWindow.name))) {
            center_ = window->center;
            width_ = window->width;
            preset_ = std::string(dicomview::customID);
        }
    }
    render();
    refresh();
}

void DicomViewer::applyPreset(bool renderNow) {
    const auto* shown = file();
    if (!pixels_ || !shown) return;
    const auto choice = dicomview::applyPreset(preset_, *shown, *pixels_, {center_, width_});
    preset_ = choice.preset;
    center_ = choice.center;
    width_ = choice.width;
    if (renderNow) render();
}

void DicomViewer::render() {
    if (!pixels_) return;
    if (pixels_->values.size() <= dicomview::directRenderLimit) {
        showPicture(pixels_->image(center_, width_, invert_));
        if (!area_->picture().isNull() || error_) return;
        // Nothing came of the render: say so rather than spin for ever.
        error_ = "There was not enough memory to draw this picture.";
        area_->setError(QString::fromStdString(*error_));
        return;
    }
    const std::uint64_t generation = ++renderGeneration_;
    QPointer<DicomViewer> self(this);
    QThreadPool::globalInstance()->start(
        [self, generation, values = *pixels_, center = center_, width = width_, invert = invert_] {
            auto image = values.image(center, width, invert);
            deliver(self, [generation, image = std::move(image)](DicomViewer& viewer) {
                if (generation != viewer.renderGeneration_ || !image) return;
                viewer.area_->setPicture(toQImage(*image));
            });
        });
}

void DicomViewer::showPicture(const std::optional<zelt::GreyImage>& image) {
    area_->setPicture(image ? toQImage(*image) : QImage());
}

void DicomViewer::chooseSeries(const std::string& id) {
    if (id == seriesID_) return;
    const auto at = std::find_if(series_.begin(), series_.end(), [&](const auto& one) { return one.id == id; });
    index_ = at == series_.end() ? 0 : dicomview::middleIndex(at->files.size());
    setView(1, {});
    seriesID_ = id;
    loadImage();
    refresh();
}

void DicomViewer::choosePreset(const std::string& id) {
    preset_ = id;
    applyPreset(true);
    refresh();
}

void DicomViewer::setInverted(bool invert) {
    if (invert == invert_) return;
    invert_ = invert;
    render();
    refresh();
}

void DicomViewer::reset() {
    preset_ = dicomview::firstPreset(file());
    invert_ = false;
    setView(1, {});
    applyPreset(true);
    refresh();
}

void DicomViewer::step(int delta) {
    const auto* shown = current();
    if (!shown) return;
    setIndex(dicomview::stepped(index_, delta, shown->files.size()));
}

void DicomViewer::setIndex(int index) {
    const auto* shown = current();
    if (!shown || index == index_ || index < 0 || std::size_t(index) >= shown->files.size()) return;
    index_ = index;
    loadImage();
    refresh();
}

void DicomViewer::setView(double zoom, QPointF pan) {
    zoom_ = zoom;
    pan_ = pan;
    area_->setView(zoom_, pan_);
    refresh();
}

void DicomViewer::zoomIn() {
    const double next = dicomview::zoomIn(zoom_);
    setView(next, next == 1 ? QPointF() : pan_);
}

void DicomViewer::zoomOut() {
    const double next = dicomview::zoomOut(zoom_);
    setView(next, next == 1 ? QPointF() : pan_);
}

void DicomViewer::fit() { setView(1, {}); }

void DicomViewer::setShowInfo(bool on) {
    showInfo_ = on;
    model_.defaults().set(keys::dicomShowInfo.name, on ? "1" : "0");
    applyCompact();
}

void DicomViewer::drag(QPointF translation, bool alt) {
    area_->setFocus(Qt::MouseFocusReason);
    if (!pixels_) return;
    if (!dragStart_) dragStart_ = DragStart{center_, width_, pan_};
    if (alt) {
        setView(zoom_, dragStart_->pan + translation);
        return;
    }
    const bool reversed = pixels_->invertedByDefault != invert_;
    const auto window = dicomview::dragWindow({dragStart_->center, dragStart_->width}, translation.x(), translation.y(),
                                              area_->width(), area_->height(), pixels_->minimum, pixels_->maximum,
                                              reversed);
    center_ = window.center;
    width_ = window.width;
    preset_ = std::string(dicomview::customID);
    render();
    refresh();
}

void DicomViewer::endDrag() { dragStart_.reset(); }

void DicomViewer::scrolled(double deltaY, bool precise, bool control) {
    const auto* shown = current();
    const auto outcome = dicomview::scroll(scrollRest_, deltaY, precise, control, shown ? shown->files.size() : 0, zoom_);
    scrollRest_ = outcome.rest;
    if (outcome.zoom) setView(*outcome.zoom, *outcome.zoom == 1 ? QPointF() : pan_);
    if (outcome.steps != 0) step(outcome.steps);
}

bool DicomViewer::key(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left: step(-1); return true;
    case Qt::Key_Down:
    case Qt::Key_Right: step(1); return true;
    default: break;
    }
    if (text.compare(QStringLiteral("i"), Qt::CaseInsensitive) == 0) {
        setInverted(!invert_);
        return true;
    }
    if (text.compare(QStringLiteral("r"), Qt::CaseInsensitive) == 0) {
        reset();
        return true;
    }
    if (text == QStringLiteral("+") || text == QStringLiteral("=")) {
        zoomIn();
        return true;
    }
    if (text == QStringLiteral("-") || text == QStringLiteral("_")) {
        zoomOut();
        return true;
    }
    if (text == QStringLiteral("0")) {
        fit();
        return true;
    }
    return false;
}

void DicomViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (dicomview::compact(width()) != compact_) applyCompact();
}

void DicomViewer::applyCompact() {
    compact_ = dicomview::compact(width());
    listPane_->setFixedWidth(compact_ ? 168 : 200);
    toolbar_->layout()->setSpacing(compact_ ? 6 : 8);
    picker_->setMaximumWidth(compact_ ? 150 : 240);
    readout_->setFont(look::tabularDigits(look::font(compact_ ? TextStyle::caption : TextStyle::callout)));
    zoomGroup_->setVisible(!compact_);
    zoomMenu_->setVisible(compact_);
    detailsToggle_->setVisible(!compact_);
    detailsButton_->setVisible(compact_);
    if (!compact_ && popover_) popover_->hide();
    area_->setCaption(QString::fromStdString(dicomview::caption(compact_)), compact_);
    const bool panel = showInfo_ && !compact_ && file();
    detailsDivider_->setVisible(panel);
    details_->setVisible(panel);
    refreshDetails();
}

void DicomViewer::toggleInfoPopover() {
    if (popover_ && popover_->isVisible()) {
        popover_->hide();
        return;
    }
    if (!popover_) {
        popover_ = new QFrame(this, Qt::Popup);
        popover_->setFrameShape(QFrame::StyledPanel);
        popover_->setFixedSize(260, 420);
        auto* layout = new QVBoxLayout(popover_);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(popover_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(scroll);
    }
    auto* scroll = popover_->findChild<QScrollArea*>();
    scroll->setWidget(file() ? detailsFor(*file()) : new QWidget);
    const QPoint below = detailsButton_->mapToGlobal(QPoint(detailsButton_->width() / 2 - 130, detailsButton_->height()));
    popover_->move(below);
    popover_->show();
}

QWidget* DicomViewer::detailsFor(const zelt::DICOMFile& shown) {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto* heading = styledLabel(QStringLiteral("Image details"), TextStyle::headline, std::nullopt, panel);
    heading->setAccessibleDescription(QStringLiteral("header"));
    column->addWidget(heading);
    for (const auto& row : dicomdetails::rows(shown, pixels_ ? &*pixels_ : nullptr)) {
        auto* pair = new QWidget(panel);
        auto* lines = new QVBoxLayout(pair);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        lines->addWidget(styledLabel(QString::fromStdString(row.label), TextStyle::caption, SystemColor::secondaryText, pair));
        auto* text = styledLabel(QString::fromStdString(row.text),
                                 LabelStyle{.text = TextStyle::callout, .wrap = true}, pair);
        if (row.fromTag) {
            selectable(text);
            pair->setAccessibleName(QString::fromStdString(row.label + ", " + row.text));
        }
        if (row.label == "Values in this image") text->setFont(look::tabularDigits(text->font()));
        lines->addWidget(text);
        column->addWidget(pair);
    }
    column->addSpacing(4);
    column->addWidget(selectable(styledLabel(QString::fromStdString(shown.path.filename().string()), TextStyle::caption2,
                                             SystemColor::tertiaryText, panel)));
    column->addStretch(1);
    return panel;
}

void DicomViewer::refreshDetails() {
    const auto* shown = file();
    if (!details_->isVisible() || !shown) return;
    details_->setWidget(detailsFor(*shown));
}

void DicomViewer::refresh() {
    refreshing_ = true;
    const auto* shown = current();
    const auto* image = file();

    if (list_->count() != int(series_.size())) {
        list_->clear();
        for (const auto& one : series_) {
            auto* item = new QListWidgetItem(QString::fromStdString(dicomview::title(series_, one) + "\n" +
                                                                    dicomview::seriesCaption(one)), list_);
            item->setToolTip(plainToolTip(item->text()));
        }
    }
    for (int row = 0; row < int(series_.size()); ++row) {
        if (series_[std::size_t(row)].id == seriesID_ && list_->currentRow() != row) list_->setCurrentRow(row);
    }
    listProgress_->setVisible(loading_ && series_.empty());

    picker_->clear();
    for (const auto& offered : dicomview::presets(image))
        picker_->addItem(QString::fromStdString(offered.title), QString::fromStdString(offered.id));
    if (preset_ == dicomview::customID)
        picker_->addItem(QString::fromUtf8(dicomview::customTitle.data(), qsizetype(dicomview::customTitle.size())),
                         QString::fromUtf8(dicomview::customID.data(), qsizetype(dicomview::customID.size())));
    picker_->setCurrentIndex(picker_->findData(QString::fromStdString(preset_)));
    readout_->setText(QString::fromStdString(dicomview::readout(center_, width_)));
    readout_->setAccessibleName(QString::fromStdString(dicomview::readoutAccessible(center_, width_)));
    invertButton_->setChecked(invert_);
    zoomOut_->setEnabled(zoom_ > 1);
    fit_->setEnabled(zoom_ != 1 || !pan_.isNull());
    zoomIn_->setEnabled(zoom_ < dicomview::maximumZoom);
    detailsToggle_->setChecked(showInfo_);

    const std::size_t count = shown ? shown->files.size() : 0;
    sliderRow_->setVisible(count > 1);
    slider_->setRange(0, std::max(0, int(count) - 1));
    slider_->setValue(index_);
    previous_->setEnabled(index_ >= 1);
    next_->setEnabled(index_ < int(count) - 1);
    position_->setText(QString::fromStdString(dicomview::positionText(index_, count)));

    area_->setError(error_ ? std::optional(QString::fromStdString(*error_)) : std::nullopt);
    area_->setAccessibleName(QString::fromStdString(dicomview::imageAccessible(
        index_, shown, shown ? dicomview::title(series_, *shown) : std::string(), center_, width_)));
    const bool panel = showInfo_ && !compact_ && image;
    detailsDivider_->setVisible(panel);
    details_->setVisible(panel);
    refreshing_ = false;
    refreshDetails();
}

}  // namespace zeltara

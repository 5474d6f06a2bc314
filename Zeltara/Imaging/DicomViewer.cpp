/*
 * Holds the state of the study on show (series, image index, window, inversion, zoom and pan) and
 * copies it to the child widgets, which report the user's actions back through callbacks. The
 * first show starts the listing; its result picks a series and an index, loadImage() has that file
 * decoded, imageLoaded() settles the window and render() draws the picture. Later actions change
 * the state first, then load or render where the pixels are affected, and call refresh() to bring
 * the widgets into line. Decodes finish later, so their results are checked against the file then
 * on show.
 */
#include "Zeltara/Imaging/DicomViewer.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/Imaging/DicomDetailsPanel.hpp"
#include "Zeltara/Imaging/DicomDetailsPopover.hpp"
#include "Zeltara/Imaging/DicomImageArea.hpp"
#include "Zeltara/Imaging/DicomSeriesPane.hpp"
#include "Zeltara/Imaging/DicomSliderRow.hpp"
#include "Zeltara/Imaging/DicomToolbar.hpp"
#include "Zeltara/Imaging/DicomViewerRules.hpp"
#include "Zeltara/Imaging/ScrollPaging.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"

namespace zeltara {
namespace {

QFrame* dicomDivider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A Plain frame is drawn in the foreground colour, so this role is what colours the line.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

}  // namespace

// The children must all exist before applyCompact() and refresh() run at the end, because those
// two reach every pane between them. applyCompact() goes first, as refresh() reads `compact_`.
DicomViewer::DicomViewer(AppModel& model, std::filesystem::path folder, QWidget* parent)
    : QWidget(parent), model_(model), folder_(std::move(folder)) {
    showInfo_ = flagOf(model_.defaults(), keys::dicomShowInfo);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    seriesPane_ = new DicomSeriesPane(this);
    seriesPane_->seriesChosen = [this](const std::string& id) { chooseSeries(id); };
    row->addWidget(seriesPane_);
    row->addWidget(dicomDivider(Qt::Vertical, this));

    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new DicomToolbar(this);
    // Runs before `area_` exists, which works because the lambdas only reach it when the user
    // acts.
    connectToolbar();
    column->addWidget(toolbar_);
    column->addWidget(dicomDivider(Qt::Horizontal, main));
    area_ = new DicomImageArea(main);
    area_->dragged = [this](QPointF translation, bool alt) { drag(translation, alt); };
    area_->dragEnded = [this] { endDrag(); };
    area_->doubleTapped = [this] { fit(); };
    area_->keyPressed = [this](QKeyEvent& event) { return key(event.key(), event.text()); };
    area_->installEventFilter(new ScrollPaging(
        [this] { return area_->hovered() && model_.selection() == SidebarItem::imaging; },
        [this](double deltaY, bool precise, bool control) { scrolled(deltaY, precise, control); }, area_));
    column->addWidget(area_, 1);
    sliderRow_ = new DicomSliderRow(this);
    sliderRow_->stepped = [this](int delta) { step(delta); };
    sliderRow_->indexChosen = [this](int index) { setIndex(index); };
    column->addWidget(sliderRow_);
    row->addWidget(main, 1);

    detailsDivider_ = dicomDivider(Qt::Vertical, this);
    row->addWidget(detailsDivider_);
    details_ = new DicomDetailsPanel(this);
    row->addWidget(details_);

    applyCompact();
    refresh();
}

DicomViewer::~DicomViewer() = default;

void DicomViewer::connectToolbar() {
    toolbar_->presetChosen = [this](const std::string& id) { choosePreset(id); };
    toolbar_->invertToggled = [this](bool on) { setInverted(on); };
    toolbar_->resetClicked = [this] { reset(); };
    toolbar_->zoomInClicked = [this] { zoomIn(); };
    toolbar_->zoomOutClicked = [this] { zoomOut(); };
    toolbar_->fitClicked = [this] { fit(); };
    toolbar_->showInfoToggled = [this](bool on) { setShowInfo(on); };
    toolbar_->detailsClicked = [this] { toggleInfoPopover(); };
}

// The pointer leads into `series_`, so don't keep it across a change of that vector. It is null
// until the listing has chosen a series.
const zelt::DICOMFile::Series* DicomViewer::current() const {
    for (const auto& one : series_) {
        if (one.id == seriesID_) return &one;
    }
    return nullptr;
}

const zelt::DICOMFile* DicomViewer::file() const {
    const auto* shown = current();
    // The negative check comes before the cast, which would turn -1 into a huge index.
    if (!shown || index_ < 0 || std::size_t(index_) >= shown->files.size()) return nullptr;
    return &shown->files[std::size_t(index_)];
}

QComboBox& DicomViewer::presetPicker() { return toolbar_->presetPicker(); }
QLabel& DicomViewer::readoutLabel() { return toolbar_->readoutLabel(); }
QListWidget& DicomViewer::seriesList() { return seriesPane_->list(); }
QLabel& DicomViewer::cutShortLabel() { return seriesPane_->cutShortLabel(); }
QWidget& DicomViewer::detailsPanel() { return *details_; }
QWidget& DicomViewer::zoomGroup() { return toolbar_->zoomGroup(); }
QToolButton& DicomViewer::zoomMenuButton() { return toolbar_->zoomMenuButton(); }
QToolButton& DicomViewer::fitButton() { return toolbar_->fitButton(); }
QWidget& DicomViewer::sliderRow() { return *sliderRow_; }

void DicomViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come each time the widget reappears; the flag keeps the listing to one run, and
    // a viewer that isn't shown reads nothing.
    if (started_) return;
    started_ = true;
    loadSeries();
}

void DicomViewer::loadSeries() {
    jobs_.listSeries(folder_, [this](zelt::DICOMFile::Listing found) {
        series_ = std::move(found.series);
        cutShort_ = std::move(found.cutShort);
        // Cleared ahead of both refresh() calls below, so the pane stops saying it is reading even
        // when nothing was found.
        loading_ = false;
        const auto first = dicomview::firstSeries(series_, model_.defaults().string(keys::dicomSeries.name));
        if (!first) {
            error_ = "No DICOM images were found in this study's folder.";
            refresh();
            return;
        }
        const auto& chosen = series_[*first];
        // Index and series id must both be set before loadImage(), which builds its key from them
        // and finds the file through them.
        index_ = dicomview::middleIndex(chosen.files.size());
        seriesID_ = chosen.id;
        loadImage();
        refresh();
    });
}

// Decodes the image on show unless it was the last one asked for. Series "A" at index 3 gives the
// key "A|3"; a second call with that key returns at once and leaves a running decode alone. The
// key is noted before the decode, so a failed image isn't tried again until another has been asked
// for.
void DicomViewer::loadImage() {
    const std::string key = seriesID_ + "|" + std::to_string(index_);
    if (key == loadedKey_) return;
    loadedKey_ = key;
    // A new key cancels the job that is running.
    jobs_.cancelDecode();
    const auto* shown = file();
    if (!shown) return;
    jobs_.decode(*shown, [this](const std::filesystem::path& path, std::optional<zelt::DICOMPixels> pixels,
                                std::optional<std::string> failure) {
        imageLoaded(path, std::move(pixels), std::move(failure));
    });
}

void DicomViewer::imageLoaded(const std::filesystem::path& path, std::optional<zelt::DICOMPixels> pixels,
                              std::optional<std::string> failure) {
    const auto* shown = file();
    // The user may have moved on while the file was decoded; a result for another path is dropped.
    if (!shown || shown->path != path) return;
    if (!pixels) {
        pixels_.reset();
        // The old picture is cleared so that the error doesn't stand beside the previous image.
        area_->setPicture(QImage());
        error_ = failure.value_or("The picture could not be read.");
        refresh();
        return;
    }
    pixels_ = std::move(pixels);
    error_.reset();
    // Within one series a window set by hand carries over from image to image, while a named
    // preset is worked out again for each image's own values. A new series starts from "stored",
    // which the launch window from the settings then replaces if there is one. The `false` leaves
    // drawing to the single render() below.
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

// Turns `preset_` into a centre and width for the current image. The preset is read back from the
// result too, since the rules may settle on a different one. Without a decoded picture nothing
// changes and `preset_` stays as chosen.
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
    // Small pictures are drawn at once, so a drag shows its effect immediately. Larger ones go to
    // the thread pool to keep the main thread free, and the previous picture stays until the new
    // one arrives.
    if (pixels_->values.size() <= dicomview::directRenderLimit) {
        showPicture(pixels_->image(center_, width_, invert_));
        if (!area_->picture().isNull() || error_) return;
        // Nothing came of the render: say so rather than spin for ever.
        error_ = "There was not enough memory to draw this picture.";
        area_->setError(QString::fromStdString(*error_));
        return;
    }
    jobs_.renderInBackground(*pixels_, center_, width_, invert_,
                             [this](QImage picture) { area_->setPicture(std::move(picture)); });
}

void DicomViewer::showPicture(const std::optional<zelt::GreyImage>& image) {
    // A failed render becomes a null QImage, which is how render() notices it.
    area_->setPicture(image ? DicomJobs::toQImage(*image) : QImage());
}

// Opens another series at its middle image with the view fitted. The window isn't touched here:
// imageLoaded() sees the new series id and chooses it once the pixels are there.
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
    // Set before applyPreset(), whose one render then covers both the window and the inversion.
    invert_ = false;
    setView(1, {});
    applyPreset(true);
    refresh();
}

void DicomViewer::step(int delta) {
    const auto* shown = current();
    if (!shown) return;
    // setIndex() ignores a result equal to the present index, so a step that leads nowhere costs
    // nothing.
    setIndex(dicomview::stepped(index_, delta, shown->files.size()));
}

void DicomViewer::setIndex(int index) {
    const auto* shown = current();
    if (!shown || index == index_ || index < 0 || std::size_t(index) >= shown->files.size()) return;
    index_ = index;
    loadImage();
    refresh();
}

// Zoom and pan only change how the area places the picture, so the pixels aren't rendered again.
void DicomViewer::setView(double zoom, QPointF pan) {
    zoom_ = zoom;
    pan_ = pan;
    area_->setView(zoom_, pan_);
    refresh();
}

void DicomViewer::zoomIn() {
    const double next = dicomview::zoomIn(zoom_);
    // When the step lands on 1 the pan is dropped, which puts the fitted picture back in the
    // centre. zoomOut() and scrolled() do the same.
    setView(next, next == 1 ? QPointF() : pan_);
}

void DicomViewer::zoomOut() {
    const double next = dicomview::zoomOut(zoom_);
    setView(next, next == 1 ? QPointF() : pan_);
}

void DicomViewer::fit() { setView(1, {}); }

void DicomViewer::setShowInfo(bool on) {
    showInfo_ = on;
    // Stored as text, to be read back by the constructor of the next viewer.
    model_.defaults().set(keys::dicomShowInfo.name, on ? "1" : "0");
    applyCompact();
}

void DicomViewer::drag(QPointF translation, bool alt) {
    // Takes the focus so that the viewer's keys work after a drag.
    area_->setFocus(Qt::MouseFocusReason);
    if (!pixels_) return;
    // Translations count from the press, so each is added to the values held at the start and not
    // to the latest ones. From pan (10, 0), translations of 5 and then 8 give 15 and 18, where
    // adding to the latest would give 23.
    if (!dragStart_) dragStart_ = DragStart{center_, width_, pan_};
    if (alt) {
        setView(zoom_, dragStart_->pan + translation);
        return;
    }
    // True when exactly one of the file's own inversion and the user's applies; two inversions
    // cancel out.
    const bool reversed = pixels_->invertedByDefault != invert_;
    const auto window = dicomview::dragWindow({dragStart_->center, dragStart_->width}, translation.x(), translation.y(),
                                              area_->width(), area_->height(), pixels_->minimum, pixels_->maximum,
                                              reversed);
    center_ = window.center;
    width_ = window.width;
    // Marked as custom so that the next image of the series keeps this window.
    preset_ = std::string(dicomview::customID);
    render();
    refresh();
}

// Forgets the start values, so the next drag begins from the window and pan then in force.
void DicomViewer::endDrag() { dragStart_.reset(); }

void DicomViewer::scrolled(double deltaY, bool precise, bool control) {
    const auto* shown = current();
    const auto outcome = dicomview::scroll(scrollRest_, deltaY, precise, control, shown ? shown->files.size() : 0, zoom_);
    // What this event leaves over goes in with the next one, so small scroll movements can add up.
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
    // These keys are matched by the text they type, not by key code, so they follow the keyboard
    // layout. "=" and "_" share keys with "+" and "-" on a US keyboard, which makes Shift optional
    // there.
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
    // The layout is redone only when the width crosses the compact limit, not on each resize.
    if (dicomview::compact(width()) != compact_) applyCompact();
}

void DicomViewer::applyCompact() {
    compact_ = dicomview::compact(width());
    seriesPane_->setFixedWidth(compact_ ? 168 : 200);
    toolbar_->setCompact(compact_);
    // The popover hangs under a button that the wide layout hides, so it must go too.
    if (!compact_ && popover_) popover_->hide();
    area_->setCaption(QString::fromStdString(dicomview::caption(compact_)), compact_);
    const bool panel = showInfo_ && !compact_ && file();
    detailsDivider_->setVisible(panel);
    // Visibility comes before refreshDetails(), which does nothing while the panel is hidden.
    details_->setVisible(panel);
    refreshDetails();
}


void DicomViewer::toggleInfoPopover() {
    if (popover_ && popover_->isVisible()) {
        popover_->hide();
        return;
    }
    // Made on first use and kept for later; the viewer is its parent. The pixels are passed as a
    // null pointer until a picture is decoded.
    if (!popover_) popover_ = new DicomDetailsPopover(this);
    popover_->showUnder(toolbar_->detailsButton(), file(), pixels_ ? &*pixels_ : nullptr);
}

void DicomViewer::refreshDetails() {
    const auto* shown = file();
    // isVisible() is also false while a parent is hidden, so a panel nobody can see isn't filled.
    if (!details_->isVisible() || !shown) return;
    details_->setDetails(*shown, pixels_ ? &*pixels_ : nullptr);
}

// Copies the whole state to the widgets, in that direction only. The child setters report nothing
// back, so calling this from their callbacks doesn't loop. It also runs before the listing is
// done, when both pointers are null and the count is 0.
void DicomViewer::refresh() {
    const auto* shown = current();
    const auto* image = file();

    seriesPane_->setSeries(series_, seriesID_, loading_);
    seriesPane_->setCutShort(QString::fromStdString(dicomview::cutShortText(cutShort_, folder_)));
    toolbar_->setPresets(dicomview::presets(image), preset_);
    toolbar_->setWindow(center_, width_);
    toolbar_->setInverted(invert_);
    toolbar_->setZoom(zoom_, pan_);
    toolbar_->setShowInfo(showInfo_);

    const std::size_t count = shown ? shown->files.size() : 0;
    // A series of one image has nothing to page through, so the row is hidden.
    sliderRow_->setVisible(count > 1);
    sliderRow_->setPosition(index_, count);

    area_->setError(error_ ? std::optional(QString::fromStdString(*error_)) : std::nullopt);
    area_->setAccessibleName(QString::fromStdString(dicomview::imageAccessible(
        index_, shown, shown ? dicomview::title(series_, *shown) : std::string(), center_, width_)));
    // The same condition as in applyCompact(), tested again because the image may have appeared or
    // gone without a change of layout.
    const bool panel = showInfo_ && !compact_ && image;
    detailsDivider_->setVisible(panel);
    details_->setVisible(panel);
    refreshDetails();
}

}  // namespace zeltara

/*
 * Lays out a toolbar, a gallery and two image panes around one RadiographState and keeps them in
 * step with it. Clicks, sliders, keys and drags change state_ and then call refresh, which writes
 * the state back into the widgets. refreshing_ marks that write-back, so that the signals it sets
 * off are not taken for user input. The constructor builds the widgets once for a fixed list of
 * files; when the program shows the viewer, the export info is read, the starting pictures are
 * chosen and the toolbar is fitted to the width.
 */
#include "Zeltara/Imaging/RadiographViewer.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "ZeltCore/imaging/ImageStack.hpp"
#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Imaging/GalleryItem.hpp"
#include "Zeltara/Imaging/RadiographPane.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {

namespace {

// Sliders count in thousandths.
constexpr double sliderUnit = 1000;

// A button with a symbol and no text shows the icon alone, so it needs a separate name for screen
// readers; otherwise the text serves as the name.
QToolButton* toolButton(const QString& text, const char* symbol, const QString& tip, QWidget* parent,
                        const QString& name = {}) {
    auto* button = new QToolButton(parent);
    if (symbol) button->setIcon(symbols::icon(symbol));
    button->setText(actionTitle(text));
    button->setToolTip(plainToolTip(tip));
    button->setAccessibleName(name.isEmpty() ? text : name);
    button->setToolButtonStyle(symbol && text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

QLabel* symbolLabel(const char* symbol, const QString& tip, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbols::tinted(symbol, 16, look::color(SystemColor::secondaryText)));
    label->setToolTip(plainToolTip(tip));
    return label;
}

// Brightness -0.5 to 0.5 becomes -500 to 500, and contrast 0.5 to 3 becomes 500 to 3000. Setting
// the range pulls the value into it, so contrast jumps from 0 to 500 here. buildToolbar connects
// valueChanged only afterwards; connected earlier, the jump would overwrite the state's contrast
// and refresh a half-built viewer.
QSlider* slider(const QString& name, double low, double high, QWidget* parent) {
    auto* control = new QSlider(Qt::Horizontal, parent);
    control->setAccessibleName(name);
    control->setRange(int(std::lround(low * sliderUnit)), int(std::lround(high * sliderUnit)));
    return control;
}

QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    // A plain frame is drawn in the palette's WindowText colour, so the separator colour goes
    // there.
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, look::color(SystemColor::separator));
    line->setPalette(palette);
    return line;
}

}  // namespace

RadiographViewer::RadiographViewer(AppModel& model, std::vector<std::string> files, QWidget* parent,
                                   ImageDecoder* decoder)
    : QWidget(parent), model_(model), decoder_(decoder) {
    // The files have to be in place first: buildToolbar reads their count and buildGallery makes
    // an item for each.
    state_.files = std::move(files);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(divider(Qt::Horizontal, this));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(buildGallery());
    row->addWidget(divider(Qt::Vertical, this));
    auto* images = new QWidget(this);
    // A child widget does not fill its background by itself; without this the black set below
    // would not show, nor the dark gap between the panes.
    images->setAutoFillBackground(true);
    QPalette black = images->palette();
    black.setColor(QPalette::Window, Qt::black);
    images->setPalette(black);
    auto* imageRow = new QHBoxLayout(images);
    imageRow->setContentsMargins(0, 0, 0, 0);
    imageRow->setSpacing(2);
    std::vector<std::string> titles;
    // One title per file in the same order, so a position picked in a pane's header is also an
    // index into state_.files.
    for (const auto& file : state_.files) titles.push_back(zelt::ImageStack::imageTitle(file));
    // Callbacks that concern one pane capture its index by value and act on that pane whichever
    // one is active. onAdjust needs no index, because both panes share the adjustment.
    for (int index = 0; index < 2; ++index) {
        auto* pane = new RadiographPane(
            index, titles,
            {.choose =
                 [this, index](int position) {
                     (index == 0 ? state_.left : state_.right) = position;
                     refresh();
                 },
             .mirror =
                 [this, index](bool on) {
                     state_.flipped[std::size_t(index)] = on;
                     refresh();
                 }},
            decoder_, images);
        pane->canvas().setCallbacks(
            {.onZoom =
                 [this, index](const std::string& text) {
                     // The canvas reports its zoom on every pan step; only a new text changes the bar.
                     if (state_.zoomText[std::size_t(index)] == text) return;
                     state_.zoomText[std::size_t(index)] = text;
                     refresh();
                 },
             .onActivate =
                 [this, index] {
                     // While comparing, gallery clicks, Open and the toolbar's zoom text follow
                     // this pane from here on.
                     state_.activePane = index;
                     refresh();
                 },
             .onKey =
                 [this, index](CanvasKey key) {
                     state_.handleKey(key, index);
                     refresh();
                 },
             .onAdjust =
                 [this](double brightness, double contrast) {
                     state_.adjust(brightness, contrast);
                     refresh();
                 }});
        panes_[std::size_t(index)] = pane;
        imageRow->addWidget(pane, 1);
    }
    row->addWidget(images, 1);
    column->addLayout(row, 1);

    auto* caption = styledLabel(QString::fromUtf8(radiograph::caption),
                                LabelStyle{.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true},
                                this);
    caption->setContentsMargins(12, 6, 12, 6);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(caption);
    // refresh uses the toolbar, the gallery items and both panes, so it has to wait until they are
    // all built.
    refresh();
}

// Covers a viewer destroyed without a hide event first. The model must outlive the viewer.
RadiographViewer::~RadiographViewer() { model_.imagingCompact = false; }

QWidget* RadiographViewer::buildToolbar() {
    toolbar_ = new QWidget(this);
    // The row picks the variant that fits; it never holds the window wider.
    toolbar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    toolbarRow_ = new QHBoxLayout(toolbar_);
    toolbarRow_->setContentsMargins(12, 7, 12, 7);
    toolbarRow_->setSpacing(10);
    const auto group = [this](QToolButton* first, QToolButton* second) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(first);
        pair->addWidget(second);
        toolbarRow_->addLayout(pair);
    };
    auto* fit = toolButton(QStringLiteral("Fit"), nullptr, QStringLiteral("Fit the whole image (F)"), toolbar_);
    auto* actual = toolButton(QStringLiteral("1:1"), nullptr, QStringLiteral("Actual pixels (1)"), toolbar_);
    auto* out = toolButton({}, "minus.magnifyingglass", QStringLiteral("Zoom out (\u2212)"), toolbar_,
                           QStringLiteral("Zoom out"));
    auto* in = toolButton({}, "plus.magnifyingglass", QStringLiteral("Zoom in (+)"), toolbar_, QStringLiteral("Zoom in"));
    connect(fit, &QToolButton::clicked, this, [this] { zoom(CanvasCommand::Kind::fit); });
    connect(actual, &QToolButton::clicked, this, [this] { zoom(CanvasCommand::Kind::actual); });
    connect(out, &QToolButton::clicked, this, [this] { zoom(CanvasCommand::Kind::zoomOut); });
    connect(in, &QToolButton::clicked, this, [this] { zoom(CanvasCommand::Kind::zoomIn); });
    group(fit, actual);
    group(out, in);

    zoomLabel_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, toolbar_);
    zoomLabel_->setFont(look::tabularDigits(zoomLabel_->font()));
    // A fixed width with equally wide digits keeps the controls to the right still while the zoom
    // text changes.
    zoomLabel_->setFixedWidth(62);
    toolbarRow_->addWidget(zoomLabel_);
    auto* line = divider(Qt::Vertical, toolbar_);
    line->setFixedHeight(18);
    toolbarRow_->addWidget(line);

    toolbarRow_->addWidget(symbolLabel("sun.max", QStringLiteral("Brightness"), toolbar_));
    brightness_ = slider(QStringLiteral("Brightness"), RadiographState::minBrightness, RadiographState::maxBrightness,
                         toolbar_);
    toolbarRow_->addWidget(brightness_);
    toolbarRow_->addWidget(symbolLabel("circle.lefthalf.filled", QStringLiteral("Contrast"), toolbar_));
    contrast_ = slider(QStringLiteral("Contrast"), RadiographState::minContrast, RadiographState::maxContrast, toolbar_);
    toolbarRow_->addWidget(contrast_);
    // A slider value of 250 is a brightness of 0.25. Values set by refresh are ignored, since they
    // came from the state: taking them back would round a dragged 0.1234 to 0.123.
    connect(brightness_, &QSlider::valueChanged, this, [this](int value) {
        if (refreshing_) return;
        state_.adjustment.brightness = value / sliderUnit;
        refresh();
    });
    connect(contrast_, &QSlider::valueChanged, this, [this](int value) {
        if (refreshing_) return;
        state_.adjustment.contrast = value / sliderUnit;
        refresh();
    });

    invert_ = toolButton(QStringLiteral("Invert"), "circle.righthalf.filled.inverse",
                         QStringLiteral("Invert black and white (I)"), toolbar_);
    invert_->setCheckable(true);
    connect(invert_, &QToolButton::toggled, this, [this](bool on) {
        if (refreshing_) return;
        state_.adjustment.invert = on;
        refresh();
    });
    reset_ = toolButton(QStringLiteral("Reset"), "arrow.counterclockwise",
                        QStringLiteral("Reset zoom, brightness, contrast and mirroring"), toolbar_);
    connect(reset_, &QToolButton::clicked, this, [this] { reset(); });
    toolbarRow_->addWidget(invert_);
    toolbarRow_->addWidget(reset_);
    flexibleSpace_ = new QWidget(toolbar_);
    // Takes up the spare width, which pushes Compare and Open to the right edge.
    flexibleSpace_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbarRow_->addWidget(flexibleSpace_, 1);

    compare_ = toolButton(QStringLiteral("Compare"), "rectangle.split.2x1", QStringLiteral("Show two images side by side"),
                          toolbar_);
    compare_->setCheckable(true);
    // Comparing needs two pictures. The list stays the same after construction, so this is settled
    // once.
    compare_->setVisible(state_.files.size() >= 2);
    connect(compare_, &QToolButton::toggled, this, [this](bool on) {
        // Passing on the check mark set by refresh would run the compare rules again and refit
        // both panes.
        if (!refreshing_) setCompare(on);
    });
    // "Preview" names the macOS viewer; here the desktop's image viewer opens the picture.
    auto* open = toolButton(QStringLiteral("Open"), "arrow.up.forward.app",
                            QStringLiteral("Open the selected image in the image viewer"), toolbar_);
    connect(open, &QToolButton::clicked, this, [this] { openSelected(); });
    toolbarRow_->addWidget(compare_);
    toolbarRow_->addWidget(open);
    // These lose their words in the narrower fits; Fit, 1:1 and the two zoom icons keep their
    // style.
    labelledButtons_ = {invert_, reset_, compare_, open};
    for (QToolButton* button : {fit, actual, out, in, invert_, reset_, compare_, open}) {
        button->setFont(look::font(TextStyle::callout));
    }
    return toolbar_;
}

QWidget* RadiographViewer::buildGallery() {
    gallery_ = new QScrollArea(this);
    auto* list = scrollColumn(*gallery_, {.margins = {8, 8, 8, 8}, .spacing = 8});
    QWidget* content = gallery_->widget();
    // An item's index in items_ is its file's position; refresh relies on this to mark the
    // selection.
    for (int position = 0; position < int(state_.files.size()); ++position) {
        const std::string& file = state_.files[std::size_t(position)];
        auto* item = new GalleryItem(fileURL(file), QString::fromStdString(zelt::ImageStack::imageTitle(file)), content);
        connect(item, &GalleryItem::clicked, this, [this, position] { select(position); });
        items_.push_back(item);
        list->addWidget(item, 0, Qt::AlignHCenter);
    }
    list->addStretch(1);
    return gallery_;
}

// Joins a path from state_.files to the library's root. The empty string that state_.file gives
// for an empty list yields no path, and neither does a missing library.
std::optional<std::filesystem::path> RadiographViewer::fileURL(const std::string& relative) const {
    const auto library = model_.library();
    if (!library || relative.empty()) return std::nullopt;
    return library->paths().root() / relative;
}

void RadiographViewer::loadInfo() {
    const auto library = model_.library();
    if (state_.files.empty() || !library) return;
    // The job gets its own copies of the root and the list, so reading them does not touch the
    // widget's members. The second function stores the result and refreshes the panes with it.
    infoJob_.run([root = library->paths().root(), files = state_.files] { return exportinfo::read(root, files); },
        [this](exportinfo::Entries entries) {
            info_ = std::move(entries);
            refresh();
        });
}

void RadiographViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window. Going
    // on would choose the pictures anew and lose the user's choice.
    if (event->spontaneous()) return;
    loadInfo();
    state_.appear(flagOf(model_.defaults(), keys::xrayCompare));
    // Compare mode may still be on from an earlier show, after hideEvent cleared the flag, so it
    // is set again here.
    if (state_.compare) model_.imagingCompact = true;
    refresh();
    fitToolbar();
}

void RadiographViewer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising leaves the flag alone, since showEvent skips the matching restore and would not
    // set it again.
    if (!event->spontaneous()) model_.imagingCompact = false;
}

void RadiographViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToolbar();
}

// refresh also sets the button's check mark, so this works the same when called from elsewhere
// than the button.
void RadiographViewer::setCompare(bool on) {
    state_.setCompare(on);
    model_.imagingCompact = state_.compare;
    refresh();
}

void RadiographViewer::select(int position) {
    state_.select(position);
    refresh();
}

void RadiographViewer::zoom(CanvasCommand::Kind kind) {
    state_.zoom(kind);
    refresh();
}

void RadiographViewer::reset() {
    state_.reset();
    refresh();
}

// Does nothing when the position lies outside the list or there is no library.
void RadiographViewer::openSelected() const {
    const auto file = state_.openedFile();
    if (!file) return;
    if (const auto url = fileURL(*file)) workspace::open(*url);
}

// From full to tight, spacing goes 10, 7, 5 and slider width 110, 70, 48; only tight hides the
// zoom text. Each call sets all of these, so any fit can follow any other.
void RadiographViewer::applyToolbarFit(ToolbarFit fit) {
    toolbarFit_ = fit;
    const bool compact = fit != ToolbarFit::full;
    const bool tight = fit == ToolbarFit::tight;
    toolbarRow_->setSpacing(tight ? 5 : compact ? 7 : 10);
    for (QToolButton* button : labelledButtons_) {
        button->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    zoomLabel_->setVisible(!tight);
    const int sliderWidth = tight ? 48 : compact ? 70 : 110;
    brightness_->setFixedWidth(sliderWidth);
    contrast_->setFixedWidth(sliderWidth);
    flexibleSpace_->setMinimumWidth(tight ? 0 : 4);
}

// Starts from full each time, so that a widened viewer gets its labels back. If the full row asks
// for 700 and the compact one can shrink to 520, a width of 600 gives compact and 500 gives tight,
// which is taken without measuring.
void RadiographViewer::fitToolbar() {
    // The full row at its ideal width, else the compact one compressed as far as it goes, else
    // the tight one.
    applyToolbarFit(ToolbarFit::full);
    // Drops the layout's cached sizes, so that the next line measures the fit just applied.
    toolbarRow_->invalidate();
    if (toolbarRow_->sizeHint().width() <= width()) return;
    applyToolbarFit(ToolbarFit::compact);
    toolbarRow_->invalidate();
    if (toolbarRow_->minimumSize().width() <= width()) return;
    applyToolbarFit(ToolbarFit::tight);
}

// Callers change state_ first and call this last. A call made while another is running returns at
// once, so signals from the setters below cannot make it recurse.
void RadiographViewer::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    const bool comparing = state_.compare;
    zoomLabel_->setText(QString::fromStdString(state_.zoomText[std::size_t(state_.activePane == 1 ? 1 : 0)]));
    brightness_->setValue(int(std::lround(state_.adjustment.brightness * sliderUnit)));
    contrast_->setValue(int(std::lround(state_.adjustment.contrast * sliderUnit)));
    invert_->setChecked(state_.adjustment.invert);
    reset_->setEnabled(state_.canReset());
    compare_->setChecked(comparing);
    gallery_->setFixedWidth(comparing ? 84 : 124);
    for (int position = 0; position < int(items_.size()); ++position) {
        items_[std::size_t(position)]->setCompact(comparing);
        items_[std::size_t(position)]->setSelection(state_.isSelected(position), state_.badge(position));
    }
    panes_[1]->setVisible(comparing);
    for (int index = 0; index < 2; ++index) {
        // Outside compare mode pane B is hidden and gets no update; it catches up on the first
        // refresh after comparing starts.
        if (index == 1 && !comparing) continue;
        panes_[std::size_t(index)]->show(state_, fileURL(state_.file(index)), info_);
    }
    refreshing_ = false;
}

}  // namespace zeltara

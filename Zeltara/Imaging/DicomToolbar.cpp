/*
 * Turns clicks and choices into callbacks, each of which may be unset, and shows the values handed
 * in through the setters. The zoom buttons and the zoom menu fire the same callbacks, and
 * setCompact() shows one or the other; the details switch and the details button swap in the same
 * way. Setters that could set off a change signal hold `updating_` meanwhile, so an owner's update
 * isn't reported as a user's choice. `zoom_` and `pan_` are kept for the menu, which works out its
 * enabled entries as it opens.
 */
#include "Zeltara/Imaging/DicomToolbar.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "Zeltara/Imaging/DicomToolButton.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara {

DicomToolbar::DicomToolbar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    picker_ = new QComboBox(this);
    picker_->setAccessibleName(QStringLiteral("Window"));
    picker_->setToolTip(plainToolTip(QStringLiteral("Window: which range of values is shown from black to white")));
    picker_->setMinimumWidth(90);
    // `activated` comes from the user's choice alone, and also when the entry already shown is
    // picked again, so a preset can be applied anew. The item's data carries the id; its text is
    // only the title.
    connect(picker_, &QComboBox::activated, this, [this](int chosen) {
        if (!updating_ && chosen >= 0 && presetChosen) presetChosen(picker_->itemData(chosen).toString().toStdString());
    });
    row->addWidget(picker_);
    readout_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, this);
    readout_->setFont(look::tabularDigits(readout_->font()));
    readout_->setToolTip(plainToolTip(QStringLiteral(
        "Level (centre) sets brightness, width sets contrast. Drag on the image: left–right changes width, up–down changes level.")));
    // A fixed policy holds the readout at the width its text asks for, so the row neither
    // stretches nor squeezes it.
    readout_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(readout_);
    invertButton_ = dicomToolButton("circle.lefthalf.filled", QStringLiteral("Invert"), QStringLiteral("Swap black and white (I)"), this);
    invertButton_->setCheckable(true);
    // `toggled` also fires when code calls setChecked(), unlike `clicked`, hence the check of
    // `updating_`.
    connect(invertButton_, &QToolButton::toggled, this, [this](bool on) {
        if (!updating_ && invertToggled) invertToggled(on);
    });
    row->addWidget(invertButton_);
    resetButton_ = dicomToolButton("arrow.counterclockwise", QStringLiteral("Reset"),
                                   QStringLiteral("Back to the stored window, normal colours and the whole image (R)"), this);
    connect(resetButton_, &QToolButton::clicked, this, [this] {
        if (resetClicked) resetClicked();
    });
    row->addWidget(resetButton_);
    row->addStretch(1);

    const QString zoomTip = QStringLiteral("Zoom (+ / −, pinch, or Ctrl-scroll); hold Alt and drag to move the picture; 0 fits it again");
    zoomGroup_ = new QWidget(this);
    zoomGroup_->setToolTip(plainToolTip(zoomTip));
    auto* group = new QHBoxLayout(zoomGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    zoomOut_ = dicomToolButton("minus.magnifyingglass", QStringLiteral("Zoom Out"), zoomTip, zoomGroup_);
    fit_ = dicomToolButton("arrow.up.left.and.arrow.down.right", QStringLiteral("Fit"), zoomTip, zoomGroup_);
    zoomIn_ = dicomToolButton("plus.magnifyingglass", QStringLiteral("Zoom In"), zoomTip, zoomGroup_);
    connect(zoomOut_, &QToolButton::clicked, this, [this] {
        if (zoomOutClicked) zoomOutClicked();
    });
    connect(fit_, &QToolButton::clicked, this, [this] {
        if (fitClicked) fitClicked();
    });
    connect(zoomIn_, &QToolButton::clicked, this, [this] {
        if (zoomInClicked) zoomInClicked();
    });
    for (auto* button : {zoomOut_, fit_, zoomIn_}) group->addWidget(button);
    row->addWidget(zoomGroup_);
    zoomMenu_ = dicomToolButton("magnifyingglass", QStringLiteral("Zoom"), zoomTip, this);
    // The menu opens on the press itself, so the button needs no click handler.
    zoomMenu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(zoomMenu_);
    menu->addAction(QStringLiteral("Zoom In"), this, [this] {
        if (zoomInClicked) zoomInClicked();
    });
    menu->addAction(QStringLiteral("Zoom Out"), this, [this] {
        if (zoomOutClicked) zoomOutClicked();
    });
    menu->addAction(QStringLiteral("Fit the Whole Image"), this, [this] {
        if (fitClicked) fitClicked();
    });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Entries are found by position, so these indexes must follow the order of the addAction()
        // calls above: 0 zooms in, 1 zooms out, 2 fits.
        const auto actions = menu->actions();
        actions[0]->setEnabled(zoom_ < dicomview::maximumZoom);
        actions[1]->setEnabled(zoom_ > dicomview::minimumZoom);
        actions[2]->setEnabled(zoom_ != 1 || !pan_.isNull());
    });
    zoomMenu_->setMenu(menu);
    row->addWidget(zoomMenu_);

    detailsToggle_ = dicomToolButton("sidebar.right", QStringLiteral("Details"), QStringLiteral("Show or hide the image's DICOM details"), this);
    detailsToggle_->setCheckable(true);
    connect(detailsToggle_, &QToolButton::toggled, this, [this](bool on) {
        if (!updating_ && showInfoToggled) showInfoToggled(on);
    });
    row->addWidget(detailsToggle_);
    detailsButton_ = dicomToolButton("info.circle", QStringLiteral("Details"), QStringLiteral("The image's DICOM details"), this);
    connect(detailsButton_, &QToolButton::clicked, this, [this] {
        if (detailsClicked) detailsClicked();
    });
    row->addWidget(detailsButton_);
}

void DicomToolbar::setPresets(const std::vector<dicomview::Preset>& offered, const std::string& preset) {
    updating_ = true;
    picker_->clear();
    for (const auto& one : offered) picker_->addItem(QString::fromStdString(one.title), QString::fromStdString(one.id));
    // The custom entry exists only while it is in force, so it goes away with the next rebuild
    // after a listed preset is chosen. Title and id are built from pointer and length, which needs
    // no terminating null.
    if (preset == dicomview::customID)
        picker_->addItem(QString::fromUtf8(dicomview::customTitle.data(), qsizetype(dicomview::customTitle.size())),
                         QString::fromUtf8(dicomview::customID.data(), qsizetype(dicomview::customID.size())));
    // An id that isn't in the list gives -1, which leaves the picker with nothing selected.
    picker_->setCurrentIndex(picker_->findData(QString::fromStdString(preset)));
    updating_ = false;
}

void DicomToolbar::setWindow(double center, double width) {
    readout_->setText(QString::fromStdString(dicomview::readout(center, width)));
    readout_->setAccessibleName(QString::fromStdString(dicomview::readoutAccessible(center, width)));
}

void DicomToolbar::setInverted(bool inverted) {
    updating_ = true;
    // setChecked() emits `toggled` when the state changes; without the flag, inverting by key
    // would come back through invertToggled.
    invertButton_->setChecked(inverted);
    updating_ = false;
}

void DicomToolbar::setZoom(double zoom, QPointF pan) {
    zoom_ = zoom;
    pan_ = pan;
    zoomOut_->setEnabled(zoom > 1);
    // Fit has work to do at zoom 1 as well if the picture was moved: zoom 1 with pan (5, 0)
    // enables it, zoom 1 with pan (0, 0) doesn't.
    fit_->setEnabled(zoom != 1 || !pan.isNull());
    zoomIn_->setEnabled(zoom < dicomview::maximumZoom);
}

void DicomToolbar::setShowInfo(bool on) {
    updating_ = true;
    detailsToggle_->setChecked(on);
    updating_ = false;
}

void DicomToolbar::setCompact(bool compact) {
    layout()->setSpacing(compact ? 6 : 8);
    picker_->setMaximumWidth(compact ? 150 : 240);
    // The font is made afresh from the text style, so repeated calls give the same size; the
    // tabular digits must be applied again because setFont() replaces the whole font.
    readout_->setFont(look::tabularDigits(look::font(compact ? TextStyle::caption : TextStyle::callout)));
    zoomGroup_->setVisible(!compact);
    zoomMenu_->setVisible(compact);
    detailsToggle_->setVisible(!compact);
    detailsButton_->setVisible(compact);
}

}  // namespace zeltara

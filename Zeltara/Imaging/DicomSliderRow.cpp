/*
 * Shows the place in a series and forwards moves. The arrow buttons report a relative step and
 * leave the slider alone until the owner answers with setPosition(); the slider reports an
 * absolute index. setPosition() holds `updating_`, so the valueChanged it causes isn't sent back.
 */
#include "Zeltara/Imaging/DicomSliderRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include "Zeltara/Imaging/DicomToolButton.hpp"
#include "Zeltara/Imaging/DicomViewerRules.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara {

DicomSliderRow::DicomSliderRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(10);
    previous_ = dicomToolButton("chevron.left", QStringLiteral("Previous image"), QStringLiteral("Previous image"), this);
    next_ = dicomToolButton("chevron.right", QStringLiteral("Next image"), QStringLiteral("Next image"), this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setAccessibleName(QStringLiteral("Image in the series"));
    slider_->setSingleStep(1);
    // A page is one image too, so Page Up and Page Down skip none.
    slider_->setPageStep(1);
    position_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, this);
    position_->setFont(look::tabularDigits(position_->font()));
    // A fixed width keeps the slider from changing length as the digits change.
    position_->setFixedWidth(62);
    position_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(previous_, &QToolButton::clicked, this, [this] {
        if (stepped) stepped(-1);
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        if (stepped) stepped(1);
    });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!updating_ && indexChosen) indexChosen(value);
    });
    row->addWidget(previous_);
    row->addWidget(slider_, 1);
    row->addWidget(next_);
    row->addWidget(position_);
}

void DicomSliderRow::setPosition(int index, std::size_t count) {
    updating_ = true;
    // The range goes first because a slider clamps its value: going from 10 images to 40 at index
    // 20 would otherwise stop at 9. An empty series gives the range 0 to 0.
    slider_->setRange(0, std::max(0, int(count) - 1));
    slider_->setValue(index);
    previous_->setEnabled(index >= 1);
    next_->setEnabled(index < int(count) - 1);
    position_->setText(QString::fromStdString(dicomview::positionText(index, count)));
    updating_ = false;
}

}  // namespace zeltara

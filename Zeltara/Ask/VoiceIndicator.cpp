/*
 * Draws a microphone symbol over a translucent red circle whose size follows the input level.
 * setLevel turns the level into a target scale and either eases scale_ towards it or, while the
 * widget is not visible, sets it at once. The animation and the setters only store a value and ask
 * for a repaint; paintEvent draws from scale_ and muted_ alone.
 */
#include "Zeltara/Ask/VoiceIndicator.hpp"

#include <QPainter>
#include <QVariantAnimation>

#include "Zeltara/Ask/VoiceBarRules.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

namespace {
// The 34-point square, widened so that the circle at its largest (1.8 times 26 points) is not
// cut off at the square's edges.
constexpr int side = 48;
// The diameter at scale 1; at 1.8 it is 46.8, just inside the 48-point side.
constexpr double circle = 26;
constexpr int symbolSize = 16;
}  // namespace

VoiceIndicator::VoiceIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(120);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
}

void VoiceIndicator::setLevel(float inputLevel) {
    const double target = ask::voice::indicatorScale(inputLevel);
    // Stopped before either path, so that a running animation can't overwrite the scale set
    // directly below.
    animation_->stop();
    if (!isVisible()) {
        scale_ = target;
        update();
        return;
    }
    // Starts from the scale shown now, not from the former target, so a level that arrives within
    // the 120 ms redirects the motion without a jump.
    animation_->setStartValue(scale_);
    animation_->setEndValue(target);
    animation_->start();
}

void VoiceIndicator::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    update();
}

void VoiceIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look::color(SystemColor::red, 0.25));
    // Scaled about the centre.
    const double diameter = circle * scale_;
    const QPointF centre(side / 2.0, side / 2.0);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    const QPixmap symbol = muted_ ? symbols::tinted("mic.slash.fill", symbolSize, look::color(SystemColor::secondaryText))
                                  : symbols::tinted("mic.fill", symbolSize, look::color(SystemColor::red));
    // A pixmap's size is in device pixels, while the painter works in logical ones: 32 pixels at a
    // ratio of 2 are 16 points. Without the division the symbol would sit off centre on dense
    // screens.
    const QSizeF logical = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    painter.drawPixmap(QPointF(centre.x() - logical.width() / 2, centre.y() - logical.height() / 2), symbol);
}

}  // namespace zeltara

/*
 * Draws a level as a bar whose filled width eases towards each new value. setLevel turns the level
 * into a target width and starts the animation; each animation step stores the current width in
 * shown_, which the inner bar widget reads when it repaints.
 */
#include "Zeltara/Ask/LevelMeter.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "Zeltara/Ask/VoiceBarRules.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

namespace {
constexpr int barWidth = 90;
constexpr int barHeight = 5;
}  // namespace

// Nested so that it may read the meter's private shown_; the meter is also its parent, so the
// reference holds while the bar exists.
class LevelMeter::Bar final : public QWidget {
public:
    Bar(LevelMeter& meter, SystemColor color) : QWidget(&meter), meter_(meter), color_(color) {
        setFixedSize(barWidth, barHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double radius = barHeight / 2.0;
        // The faint track is painted first at full width, and the fill goes over it.
        painter.setBrush(look::color(color_, 0.18));
        painter.drawRoundedRect(QRectF(0, 0, barWidth, barHeight), radius, radius);
        painter.setBrush(look::color(color_));
        painter.drawRoundedRect(QRectF(0, 0, meter_.shown_, barHeight), radius, radius);
    }

private:
    LevelMeter& meter_;
    SystemColor color_;
};

LevelMeter::LevelMeter(const QString& label, SystemColor color, QWidget* parent) : QWidget(parent), label_(label) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(styledLabel(label, TextStyle::caption2, SystemColor::secondaryText, this), 0, Qt::AlignVCenter);
    bar_ = new Bar(*this, color);
    row->addWidget(bar_, 0, Qt::AlignVCenter);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(100);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        bar_->update();
    });
    setAccessibleName(label + QStringLiteral(" level"));
    // Comes last because setLevel uses both the bar and the animation.
    setLevel(0);
}

void LevelMeter::setLevel(float level) {
    level_ = level;
    setAccessibleDescription(QString::fromStdString(ask::voice::meterValue(level)));
    const double target = ask::voice::meterFill(level, barWidth);
    animation_->stop();
    // A hidden meter takes the target at once, so it does not animate from an old level when
    // shown.
    if (!isVisible()) {
        shown_ = target;
        bar_->update();
        return;
    }
    // Starts from the width now on screen, so a level arriving in mid-animation continues without
    // a jump.
    animation_->setStartValue(shown_);
    animation_->setEndValue(target);
    animation_->start();
}

}  // namespace zeltara

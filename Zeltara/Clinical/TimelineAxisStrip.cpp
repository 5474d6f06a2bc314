/*
 * Paints the tick labels for the current domain. The ticks are computed anew in each paint, so
 * setDomain just stores the range and schedules a repaint. The strip's whole width stands for the
 * domain, from its left edge to its right.
 */
#include "Zeltara/Clinical/TimelineAxisStrip.hpp"

#include <QPainter>

#include <algorithm>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::clinical {

TimelineAxisStrip::TimelineAxisStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimelineAxisStrip::setDomain(TimelineDomain domain) {
    domain_ = domain;
    update();
}

void TimelineAxisStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = look::tabularDigits(look::font(TextStyle::caption));
    painter.setFont(font);
    painter.setPen(look::color(SystemColor::secondaryText));
    for (const TimelineTick& tick : ticks(domain_)) {
        const QString label = QString::fromStdString(tick.label);
        const int labelWidth = look::textWidth(font, label);
        // With a 40-wide label, a tick at 10 would start at -10 and is moved to 0. The upper bound
        // is held at 0 or more because std::clamp needs ordered bounds, even when the label is
        // wider than the strip.
        const double x = xPosition(domain_, tick.date, width());
        // Centred on its tick, but kept inside the strip: a tick near an end would cut its label.
        const double left = std::clamp(x - labelWidth / 2.0, 0.0, std::max(0.0, double(width() - labelWidth)));
        painter.drawText(QRectF(left, 0, labelWidth, height()), Qt::AlignCenter, label);
    }
}

}  // namespace zeltara::clinical

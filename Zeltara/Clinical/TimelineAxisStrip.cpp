#include "Zeltara/Clinical/TimelineAxisStrip.hpp"

#include <QPainter>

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
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(look::color(SystemColor::secondaryText));
    for (const TimelineTick& tick : ticks(domain_)) {
        const QString label = QString::fromStdString(tick.label);
        const int labelWidth = metrics.horizontalAdvance(label);
        const double x = xPosition(domain_, tick.date, width());
        painter.drawText(QRectF(x - labelWidth / 2.0, 0, labelWidth, height()), Qt::AlignCenter, label);
    }
}

}  // namespace zeltara::clinical

#include "Zeltara/Views/RoundedPanel.hpp"

#include <QPainter>

namespace zeltara {

RoundedPanel::RoundedPanel(double radius, SystemColor fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look::color(fill_));
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace zeltara

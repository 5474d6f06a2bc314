/*
 * Fills the widget's whole rectangle with one rounded shape behind its children, or paints nothing
 * while the fill is empty.
 */
#include "Zeltara/Views/RoundedPanel.hpp"

#include <QPainter>

namespace zeltara {

RoundedPanel::RoundedPanel(double radius, SystemColor fill, QWidget* parent) : RoundedPanel(radius, fill, 1, parent) {}

RoundedPanel::RoundedPanel(double radius, SystemColor fill, double opacity, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), opacity_(opacity) {}

// The opacity stays as constructed, so a new colour is drawn at the same strength as the one
// before.
void RoundedPanel::setFill(std::optional<SystemColor> fill) {
    fill_ = fill;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    if (!fill_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look::color(*fill_, opacity_));
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace zeltara

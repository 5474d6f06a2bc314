/*
 * Fills the widget's whole rectangle with one borderless brush, built from the stored colour and
 * opacity at each paint; Qt draws child widgets over it afterwards.
 */
#include "Zeltara/Documents/TintedPanel.hpp"

#include <QPainter>

namespace zeltara::documents {

TintedPanel::TintedPanel(SystemColor color, double opacity, double radius, QWidget* parent)
    : QWidget(parent), color_(color), opacity_(opacity), radius_(radius) {}

void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look::color(color_, opacity_));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace zeltara::documents

/*
 * Draws a row of capsules whose total width is the same whichever step is current, so a change of
 * step needs a repaint but no new layout.
 */
#include "Zeltara/Welcome/StepDots.hpp"

#include <QPainter>

#include "Zeltara/Views/Look.hpp"

namespace zeltara::welcome {
namespace {

constexpr int dot = 8;
constexpr int wide = 22;
constexpr int gap = 6;

}  // namespace

StepDots::StepDots(int count, QWidget* parent) : QWidget(parent), count_(count) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StepDots::setCurrent(int index, const QString& label) {
    current_ = index;
    setAccessibleName(label);
    update();
}

// One wide capsule, then a dot and a gap for each other step: five steps give 22 + 4 * (8 + 6) =
// 78 by 8.
QSize StepDots::sizeHint() const { return {wide + (count_ - 1) * (dot + gap), dot}; }

void StepDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    double x = 0;
    const double y = (height() - dot) / 2.0;
    for (int i = 0; i < count_; ++i) {
        const int width = i == current_ ? wide : dot;
        p.setBrush(i == current_ ? look::color(SystemColor::accent) : look::color(SystemColor::secondaryText, 0.3));
        p.drawRoundedRect(QRectF(x, y, width, dot), dot / 2.0, dot / 2.0);
        x += width + gap;
    }
}

}  // namespace zeltara::welcome

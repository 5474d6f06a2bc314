/*
 * Paints one checkable button of a joined row entirely by itself, without the style's own button
 * drawing. The place given at construction decides which corners are round and whether a dividing
 * line is drawn at the right. The checked, hovered, pressed, enabled and focused states are read
 * afresh at each paint.
 */
#include "Zeltara/Views/SegmentButton.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "Zeltara/Views/Look.hpp"

namespace zeltara {
namespace {

constexpr double radius = 6;

}  // namespace

SegmentButton::SegmentButton(const QString& text, Place place, QWidget* parent) : QToolButton(parent), place_(place) {
    setText(text);
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Tab reaches the segment, but a click does not take the keyboard focus from elsewhere.
    setFocusPolicy(Qt::TabFocus);
    // Has Qt repaint the button when the pointer enters or leaves, which the hover fill depends
    // on.
    setAttribute(Qt::WA_Hover);
}

// In a row of three, indexes 0, 1 and 2 give first, middle and last; a count of one or less gives
// only.
SegmentButton::Place SegmentButton::placeOf(int index, int count) {
    if (count <= 1) return Place::only;
    if (index == 0) return Place::first;
    return index == count - 1 ? Place::last : Place::middle;
}

QSize SegmentButton::sizeHint() const {
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);  // the checked title is bold: room for it either way
    const QFontMetrics metrics(bold);
    return {metrics.horizontalAdvance(text()) + 20, std::max(24, metrics.height() + 10)};
}

// The full hint is also the minimum, so a layout does not squeeze the title.
QSize SegmentButton::minimumSizeHint() const { return sizeHint(); }

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the one-pixel outline falls on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Only the row's outer corners are round: the inner sides of the rounded shape lie
    // outside the segment and are clipped away.
    const bool roundLeft = place_ == Place::first || place_ == Place::only;
    const bool roundRight = place_ == Place::last || place_ == Place::only;
    // A side that is not round moves out by 12, twice the radius. On a first segment 80 wide the
    // shape ends at 91.5 and its right corners start to curve at 85.5, past the clip at 80.
    const QRectF shape = box.adjusted(roundLeft ? 0 : -2 * radius, 0, roundRight ? 0 : 2 * radius, 0);
    QPainterPath outline;
    outline.addRoundedRect(shape, radius, radius);
    painter.setClipRect(rect());

    const bool checked = isChecked();
    const bool hovered = underMouse() && isEnabled();
    QColor fill = checked ? look::color(SystemColor::accent) : look::color(SystemColor::controlBackground);
    // Pressed is stronger than hovered, 0.22 against 0.12; a checked segment shows neither.
    if (!checked && (hovered || isDown())) fill = look::color(SystemColor::accent, isDown() ? 0.22 : 0.12);
    if (checked && !isEnabled()) fill = look::color(SystemColor::accent, 0.45);
    painter.setPen(QPen(look::color(SystemColor::midShade), 1));
    painter.setBrush(fill);
    painter.drawPath(outline);
    // The line between this segment and the next.
    if (!roundRight) painter.drawLine(QPointF(box.right(), box.top()), QPointF(box.right(), box.bottom()));
    if (hasFocus()) {
        painter.setPen(QPen(look::color(SystemColor::accent), 2));
        // Without this the second drawing of the outline would fill the segment again.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }

    QFont title = font();
    if (checked) title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(checked ? palette().color(group, QPalette::HighlightedText) : palette().color(group, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zeltara

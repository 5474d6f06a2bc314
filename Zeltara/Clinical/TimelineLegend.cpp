/*
 * Sizes and paints a legend entry, a symbol followed by its text. Whether a colour was given
 * decides between bar and hollow dot, and sizeHint and paintEvent must use the same symbol widths,
 * 16 and 9, or the text would be cut.
 */
#include "Zeltara/Clinical/TimelineLegend.hpp"

#include <QPainter>

namespace zeltara::clinical {
namespace {

constexpr int gap = 5;

}  // namespace

TimelineLegend::TimelineLegend(std::optional<QColor> color, const QString& text, QWidget* parent)
    : QWidget(parent), color_(color), text_(text) {
    setFont(look::font(TextStyle::caption));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TimelineLegend::sizeHint() const {
    const QFontMetrics metrics(font());
    // For a text 40 wide, a bar entry takes 16 + 5 + 40 + 2 = 63 and a dot entry 56.
    return {(color_ ? 16 : 9) + gap + metrics.horizontalAdvance(text_) + 2, metrics.height()};
}

void TimelineLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    int left = 0;
    if (color_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*color_);
        painter.drawRoundedRect(QRectF(0, middle - 3.5, 16, 7), 3, 3);
        left = 16 + gap;
    } else {
        painter.setPen(QPen(look::color(SystemColor::secondaryText), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Half of the 1.5 pen lies outside the ellipse, so the inset of 0.75 makes the dot fill
        // exactly 0 to 9.
        painter.drawEllipse(QRectF(0.75, middle - 3.75, 7.5, 7.5));
        left = 9 + gap;
    }
    painter.setPen(look::color(SystemColor::secondaryText));
    painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace zeltara::clinical

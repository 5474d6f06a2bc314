/*
 * Draws a checkable capsule from left to right: optional dot, label, count. The width asked for in
 * the size hint and the positions used when painting are built from the same paddings, gaps and
 * fonts, so a change to one needs the same change in the other. The checked state decides the
 * colours.
 */
#include "Zeltara/Labs/MealChip.hpp"

#include <QPainter>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::labs {
namespace {

constexpr int padding = 10;
constexpr int gap = 5;
constexpr int dotSize = 8;

QFont countFont() { return look::tabularDigits(look::font(TextStyle::callout)); }

}  // namespace

MealChip::MealChip(const QString& label, const QString& count, std::optional<QColor> dot, bool on, QWidget* parent)
    : QAbstractButton(parent), label_(label), count_(count), dot_(dot) {
    // Must come before setChecked, which has no effect on a button that is not checkable.
    setCheckable(true);
    setChecked(on);
    setFont(look::font(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MealChip::sizeHint() const {
    const QFontMetrics m(font());
    // The count is measured in its own font, the one it is painted with. A dot adds 8 + 5 = 13
    // pixels.
    int width = padding + m.horizontalAdvance(label_) + gap + QFontMetrics(countFont()).horizontalAdvance(count_) + padding;
    if (dot_) width += dotSize + gap;
    return {width, m.height() + 8};
}

void MealChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    // The half-pixel inset keeps the one-pixel outline, which straddles its path, inside the
    // widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(on ? QPen(look::color(SystemColor::accent), 1) : QPen(Qt::NoPen));
    p.setBrush(on ? look::color(SystemColor::accent, 0.22) : look::color(SystemColor::secondaryText, 0.10));
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    int x = padding;
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(x, (height() - dotSize) / 2.0, dotSize, dotSize));
        // With a dot the label starts at 10 + 8 + 5 = 23, without one at 10.
        x += dotSize + gap;
    }
    const QFontMetrics m(font());
    p.setFont(font());
    p.setPen(look::color(SystemColor::text));
    p.drawText(QRect(x, 0, m.horizontalAdvance(label_), height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
    x += m.horizontalAdvance(label_) + gap;
    p.setFont(countFont());
    p.setPen(look::color(on ? SystemColor::text : SystemColor::secondaryText));
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, count_);
}

}  // namespace zeltara::labs

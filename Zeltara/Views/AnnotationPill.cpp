/*
 * Draws a capsule with a numbered circle, a symbol and a text at fixed offsets from the left. The
 * size hint adds up the same offsets, so a change to one has to be made in both places.
 */
#include "Zeltara/Views/AnnotationPill.hpp"

#include <QPainter>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara {

AnnotationPill::AnnotationPill(int number, const std::string& icon, const QString& text, QWidget* parent)
    : QAbstractButton(parent), number_(number), icon_(icon) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(look::font(TextStyle::caption));
}

QSize AnnotationPill::sizeHint() const {
    const QFontMetrics m(font());
    // Margin 6, circle 14, gap 4, symbol 11, gap 4: the text starts at 39. After it come 2 spare
    // pixels and the right margin of 6.
    return {6 + 14 + 4 + 11 + 4 + m.horizontalAdvance(text()) + 2 + 6, std::max(14, m.height()) + 4};
}

void AnnotationPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(look::color(SystemColor::secondaryText, isDown() ? 0.2 : 0.1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double cy = r.height() / 2;
    p.setBrush(look::color(SystemColor::secondaryText));
    p.drawEllipse(QPointF(6 + 7, cy), 7, 7);
    QFont digits = look::tabularDigits(font());
    digits.setPixelSize(9);
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(look::color(SystemColor::windowBackground));
    p.drawText(QRectF(6, cy - 7, 14, 14), Qt::AlignCenter, QString::number(number_));
    p.drawPixmap(QPointF(24, cy - 5.5), symbols::tinted(icon_, 11, look::color(SystemColor::secondaryText)));
    // Back from the number's small bold font to the one the size hint measured the text with.
    p.setFont(font());
    p.setPen(look::color(SystemColor::text));
    // At the hinted width this leaves the text's width plus 2; in a narrower pill the text is
    // elided.
    const QRectF textRect(39, 0, r.width() - 39 - 6, r.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));
}

}  // namespace zeltara

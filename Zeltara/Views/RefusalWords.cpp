/*
 * Lays the words out first, without drawing, because their wrapped height decides both whether the
 * sign fits above them and where the block must start to be centred.
 */
#include "Zeltara/Views/RefusalWords.hpp"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::refusalWords {

void paint(QPainter& painter, const QRectF& area, const QString& words) {
    constexpr double margin = 16;
    constexpr int sign = 28;
    const QRectF room = area.adjusted(margin, margin, -margin, -margin);
    // The margins take 32 off each dimension, so an area 32 wide or less paints nothing.
    if (room.width() <= 0 || room.height() <= 0) return;

    QTextLayout layout(words, look::font(TextStyle::body));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double width = std::min(room.width(), 420.0);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    // The sign only where it leaves the words room.
    const bool withSign = height + sign + 8 <= room.height();
    // Words 40 high make a block of 40 + 28 + 8 = 76, which starts 12 below the top of a room 100
    // high. Words taller than the room start at its top, not above it, so their beginning stays
    // visible.
    const double total = height + (withSign ? sign + 8 : 0);
    double top = room.top() + std::max(0.0, (room.height() - total) / 2);
    painter.save();
    if (withSign) {
        const QPixmap pixmap = symbols::tinted("exclamationmark.triangle", sign, look::color(SystemColor::yellow));
        painter.drawPixmap(QPointF(room.center().x() - sign / 2.0, top), pixmap);
        top += sign + 8;
    }
    // Light on the views' black in both appearances.
    painter.setPen(QColor(235, 235, 235));
    // Clips to the whole area, so words that are too long may run through the lower margin before
    // they are cut off.
    painter.setClipRect(area);
    layout.draw(&painter, QPointF(room.center().x() - width / 2, std::round(top)));
    painter.restore();
}

}  // namespace zeltara::refusalWords

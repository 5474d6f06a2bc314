/*
 * Draws the standard section header and gives the default answers that a screen's painter may
 * override. The header is painted in layers: background, hover wash and bottom line, then the
 * chevron and the count, and last the title, which gets the room the others leave. The default
 * texts come from the section's own data, while hints, controls and tooltips are empty.
 */
#include "Zeltara/Views/SectionedListPainter.hpp"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {

void SectionedListPainter::paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                                       const ListRowState& state) const {
    // The font and pen change below; restore() hands the painter back as it came.
    painter.save();
    painter.fillRect(rect, look::color(SystemColor::barBackground));
    if (state.hovered) painter.fillRect(rect, look::color(SystemColor::text, 0.04));
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), look::color(SystemColor::separator));

    // The bottom pixel is left out, since the separator line occupies it.
    const QRect area = rect.adjusted(10, 0, -12, -1);
    int left = area.left();
    const QColor secondary = look::color(SystemColor::secondaryText);
    if (header.section.foldable) {
        const int size = 12;
        painter.drawPixmap(QRect(left, area.center().y() - size / 2, size, size),
                           symbols::tinted(header.folded ? "chevron.right" : "chevron.down", size, secondary));
        left += size + 6;
    }
    const QFont count = look::tabularDigits(look::font(TextStyle::caption));
    const QString number = QString::number(header.section.rowIds.size());
    const int numberWidth = QFontMetrics(count).horizontalAdvance(number);
    painter.setFont(count);
    painter.setPen(secondary);
    // QRect::right() is the last pixel inside, hence the + 1: with area.right() at 287 and a
    // number 14 wide, the box runs from 274 to 287.
    painter.drawText(QRect(area.right() - numberWidth + 1, area.top(), numberWidth, area.height()),
                     Qt::AlignRight | Qt::AlignVCenter, number);

    QFont title = look::font(TextStyle::callout);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(look::color(SystemColor::text));
    // Keeps a gap of 8 before the number: with area.right() at 287, a number 14 wide and left at
    // 28, the title gets 237. A header too narrow for both gives 0, not a negative width.
    const int room = std::max(0, area.right() - numberWidth - 8 - left);
    painter.drawText(QRect(left, area.top(), room, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(qt(header.section.title), Qt::ElideRight, room));
    painter.restore();
}

QString SectionedListPainter::rowText(const ListRowRef& row) const { return qt(row.id()); }

QString SectionedListPainter::headerText(const ListHeaderRef& header) const {
    return qt(header.section.title) + QStringLiteral(", ") + QString::number(header.section.rowIds.size());
}

QString SectionedListPainter::rowHint(const ListRowRef&) const { return {}; }

std::vector<ListRowControl> SectionedListPainter::rowControls(const ListRowRef&) const { return {}; }

QString SectionedListPainter::toolTip(const ListRowRef&, QPoint) const { return {}; }

QString SectionedListPainter::headerToolTip(const ListHeaderRef&, QPoint) const { return {}; }

// False tells the list that the heights do not follow the width, so it need not lay the rows out
// again.
bool SectionedListPainter::setRowWidth(int) { return false; }

QColor SectionedListPainter::ink(const ListRowState& state, const QColor& normal) {
    return state.selected ? QApplication::palette().color(QPalette::HighlightedText) : normal;
}

}  // namespace zeltara

/*
 * Paints list rows and section headers from the items last handed to setItems. The list passes
 * only row ids, which are looked up in an index of pointers into the shared item vector, so the
 * vector and the index must be replaced together. An id that is not in the index paints nothing
 * and gives empty texts.
 */
#include "Zeltara/Clinical/ClinicalRowPainter.hpp"

#include <QPainter>

#include <algorithm>

#include "Zeltara/Clinical/ClinicalTexts.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::clinical {
namespace {

constexpr int sideMargin = 12;

}  // namespace

void ClinicalRowPainter::setItems(std::shared_ptr<const std::vector<ClinicalItem>> items) {
    // This may free the previous vector, so the index is cleared before anything can follow its
    // old pointers.
    items_ = std::move(items);
    byId_.clear();
    if (!items_) return;
    // The pointers stay valid because `items_` holds the vector and its elements are const. If an
    // id occurs twice, emplace keeps the first item.
    for (const ClinicalItem& item : *items_) byId_.emplace(item.id, &item);
}

const ClinicalItem* ClinicalRowPainter::item(const std::string& id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

// Must agree with paintRow: 2 is the gap between the two lines and 14 the padding of 7 above and
// below. Font heights of 18 and 14 give a row of 48.
int ClinicalRowPainter::rowHeight(std::size_t, std::size_t) const {
    return QFontMetrics(look::font(TextStyle::body)).height() + QFontMetrics(look::font(TextStyle::caption)).height() +
           2 + 14;
}

void ClinicalRowPainter::paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                                  const ListRowState& state) const {
    const ClinicalItem* item = this->item(row.id());
    if (!item) return;
    painter.save();
    const QRect area = rect.adjusted(sideMargin, 7, -sideMargin, -7);
    int right = area.right();
    if (const auto status = rowStatusChip(*item)) {
        const QString text = qt(*status);
        const QSize size = chipSize(text, chipFont());
        // QRect::right() is left + width - 1, hence the + 1. With the area's right edge at 187 and
        // a chip 50 wide, the chip starts at 138, still ends at 187, and the name must stop at
        // 130.
        const QRect chip(QPoint(right - size.width() + 1, area.top()), size);
        paintChip(painter, chip, text, ink(state, look::color(SystemColor::secondaryText)), chipFont());
        right = chip.left() - 8;
    }
    const QFont nameFont = look::font(TextStyle::body);
    const QFont captionFont = look::font(TextStyle::caption);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    // A wide chip in a narrow list could make this negative.
    const int width = std::max(0, right - area.left());
    painter.setFont(nameFont);
    painter.setPen(ink(state, look::color(SystemColor::text)));
    painter.drawText(QRect(area.left(), area.top(), width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(qt(item->name), Qt::ElideRight, width));
    painter.setFont(captionFont);
    painter.setPen(ink(state, look::color(SystemColor::secondaryText)));
    // The caption lies below the name and uses the full width, not the part left over by the chip.
    const int captionWidth = std::max(0, area.width());
    painter.drawText(QRect(area.left(), area.top() + nameMetrics.height() + 2, captionWidth, captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(qt(rowCaption(*item)), Qt::ElideRight, captionWidth));
    painter.restore();
}

QString ClinicalRowPainter::rowText(const ListRowRef& row) const {
    const ClinicalItem* item = this->item(row.id());
    return item ? qt(rowAccessibility(*item)) : QString();
}

QString ClinicalRowPainter::headerText(const ListHeaderRef& header) const {
    // Counts the rows the section was given, as in "Current · 3".
    return qt(header.section.title) + QStringLiteral(" · ") + QString::number(header.section.rowIds.size());
}

void ClinicalRowPainter::paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                                     const ListRowState&) const {
    painter.save();
    painter.fillRect(rect, look::color(SystemColor::windowBackground));
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), look::color(SystemColor::separator));
    QFont font = look::font(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(look::color(SystemColor::secondaryText));
    // The bottom pixel row is left to the separator.
    const QRect area = rect.adjusted(sideMargin, 0, -sideMargin, -1);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(headerText(header), Qt::ElideRight, area.width()));
    painter.restore();
}

QString ClinicalRowPainter::toolTip(const ListRowRef& row, QPoint) const {
    const ClinicalItem* item = this->item(row.id());
    return item ? qt(item->name) : QString();
}

}  // namespace zeltara::clinical

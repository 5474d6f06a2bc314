#pragma once

#include <QStyledItemDelegate>

namespace zeltara {

// Draws the readings table's cells: the flag badge after a value, the coloured source marker
// before a source, and "+n" after the first of several source links.
class ReadingsCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The area of the "+n" menu in a source cell of `rect`; empty without several links.
    static QRect moreLinksRect(const QStyleOptionViewItem& option, const QModelIndex& index);
};

}  // namespace zeltara

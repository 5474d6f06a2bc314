#pragma once

#include <QStyledItemDelegate>

#include <optional>
#include <vector>

#include "Zeltara/Documents/DocumentTexts.hpp"

namespace zeltara::documents {

// Draws the Title column: mail mark, someone-else mark, title over language, description,
// conversation badge and tags, and the status chip at the end; each part has its tooltip.
// Main thread only.
class TitleCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // One drawn part of the cell: where, what, in which colour and font, and its tooltip.
    struct Part {
        enum class Kind { icon, text, capsule };
        Kind kind = Kind::text;
        QRect rect;
        QString text;  // the symbol name for an icon
        QColor color;
        QFont font;
        QString tooltip;
        float fill = 0.15f;  // a capsule's background opacity
    };
    static std::vector<Part> layout(const TitleCell& cell, const QString& title, const QRect& rect, bool selected,
                                    const QPalette& palette);
};

}  // namespace zeltara::documents

/*
 * Gives header views a shared proxy style that redraws only the sort arrow. The style's
 * drawPrimitive catches the header arrow, asks arrowFor which way it must point and has the base
 * style draw an ordinary up or down arrow; other elements pass through unchanged.
 */
#include "Zeltara/Views/SortArrows.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QProxyStyle>

namespace zeltara::sortarrows {
namespace {

class SortArrowStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* header = element == PE_IndicatorHeaderArrow ? qstyleoption_cast<const QStyleOptionHeader*>(option)
                                                                : nullptr;
        if (!header) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // An unsorted header gets no arrow at all.
        if (const auto arrow = arrowFor(header->sortIndicator)) {
            // The plain arrows need only the common part of the option, such as the rectangle,
            // palette and state.
            QStyleOption plain(*option);
            QProxyStyle::drawPrimitive(*arrow == Qt::UpArrow ? PE_IndicatorArrowUp : PE_IndicatorArrowDown, &plain,
                                       painter, widget);
        }
    }
};

}  // namespace

std::optional<Qt::ArrowType> arrowFor(QStyleOptionHeader::SortIndicator indicator) {
    switch (indicator) {
        case QStyleOptionHeader::SortDown: return Qt::UpArrow;  // ascending
        case QStyleOptionHeader::SortUp: return Qt::DownArrow;  // descending
        case QStyleOptionHeader::None: break;
    }
    return std::nullopt;
}

void pointAtOrder(QHeaderView& header) {
    // One style for every such header, owned by the application so that it outlives them.
    static QPointer<SortArrowStyle> style;
    // The pointer turns null when the application deletes the style, so a later call never hands
    // out a dangling one.
    if (!style) {
        style = new SortArrowStyle;
        style->setParent(qApp);
    }
    // A widget does not take ownership of its style, so many headers can share this one.
    header.setStyle(style);
}

}  // namespace zeltara::sortarrows

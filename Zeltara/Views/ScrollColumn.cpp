/*
 * Stretches a scroll area's content to its viewport and can give it an empty vertical column to
 * fill.
 */
#include "Zeltara/Views/ScrollColumn.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

namespace zeltara {

void scrollVertically(QScrollArea& area, VerticalScroll scroll) {
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setVerticalScrollBarPolicy(scroll.bar);
    area.setHorizontalScrollBarPolicy(scroll.sideways);
}

QVBoxLayout* scrollColumn(QScrollArea& area, const ScrollColumnLook& look) {
    scrollVertically(area, look.scroll);
    auto* content = new QWidget(&area);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(look.margins);
    column->setSpacing(look.spacing);
    // The layout has to be in place before this call. The area takes ownership of the content and
    // deletes any widget it held before.
    area.setWidget(content);
    return column;
}

}  // namespace zeltara

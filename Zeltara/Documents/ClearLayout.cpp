/*
 * Empties a layout from the front until takeAt returns null; a taken item belongs to the caller,
 * so it is deleted here.
 */
#include "Zeltara/Documents/ClearLayout.hpp"

#include <QLayout>
#include <QWidget>

namespace zeltara::documents {

void clearLayout(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}

}  // namespace zeltara::documents

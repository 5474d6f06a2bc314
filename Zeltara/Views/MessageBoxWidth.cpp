/*
 * Widens a QMessageBox through the minimum width of its informative label, the larger of an
 * estimate for the title bar and a readable line length.
 */
#include "Zeltara/Views/MessageBoxWidth.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace zeltara {

void widenForTitle(QMessageBox& box) {
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    // Qt makes this label only once informative text is set.
    if (!text) return;
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(box.font());
    const QString title = box.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    text->setMinimumWidth(std::max(QFontMetrics(bold).horizontalAdvance(title) + 4 * metrics.height(),
                                   48 * metrics.averageCharWidth()));
}

}  // namespace zeltara

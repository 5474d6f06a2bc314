#include "Zeltara/Views/LayoutHelpers.hpp"

#include <QFrame>
#include <QLayout>
#include <QStackedWidget>

namespace zeltara {

void clearLayout(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once: a deferred delete waits for the outer event loop, and until then
            // the widget would still be drawn where the layout last put it.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void replaceLayoutContent(QLayout& layout, QWidget* content) {
    clearLayout(layout);
    if (!content) return;
    layout.addWidget(content);
    content->show();
}

void replaceContent(QStackedWidget& host, QWidget* content, const QWidget* keep) {
    for (int i = host.count() - 1; i >= 0; --i) {
        QWidget* old = host.widget(i);
        if (old == keep) continue;
        host.removeWidget(old);
        old->deleteLater();
    }
    if (host.indexOf(content) < 0) host.addWidget(content);
    host.setCurrentWidget(content);
}

QFrame* divider(QWidget* parent, SystemColor color, double opacity) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(look::color(color, opacity).name(QColor::HexArgb)));
    return line;
}

}  // namespace zeltara

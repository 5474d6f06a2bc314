#pragma once

// Gives every widget of one class an accessible interface of the application's own, in place
// of the one Qt makes. Installed once per pair of types; main thread only.

#include <QAccessible>
#include <QWidget>

namespace zeltara {

// Interface is made from a Widget*; Widget carries Q_OBJECT, so that its class name is its own.
template <class Widget, class Interface>
void installWidgetAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String(Widget::staticMetaObject.className()) && object && object->isWidgetType())
                return new Interface(static_cast<Widget*>(object));
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

}  // namespace zeltara

/*
 * Makes a push button act as a container: its size comes from the layout put into it, its child
 * widgets are made transparent to the mouse as they arrive, and its painting is a highlight alone.
 */
#include "Zeltara/Views/RowButton.hpp"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>

#include "Zeltara/Views/Look.hpp"

namespace zeltara {

RowButton::RowButton(const QString& accessibleName, const QString& hint, QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    // Otherwise a row in a dialog could become the default button that Enter presses.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    // Repaints the button when the pointer enters or leaves; paintEvent relies on this to show and
    // remove the highlight.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(accessibleName);
    if (!hint.isEmpty()) setAccessibleDescription(hint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize RowButton::sizeHint() const { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }

QSize RowButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

void RowButton::childEvent(QChildEvent* event) {
    // The row's texts and marks let clicks through to the button.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPushButton::childEvent(event);
}

// The base class isn't called, so no button text or frame is drawn. Keyboard focus shows as the
// same highlight as hovering, and pressing doubles its opacity.
void RowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pressed = isDown();
    if (!underMouse() && !pressed && !hasFocus()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look::color(SystemColor::secondaryText, pressed ? 0.14 : 0.07));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

}  // namespace zeltara

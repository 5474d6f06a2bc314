/*
 * Makes a RoundedPanel press like a button: a left-button release inside it and the Space, Return
 * and Enter keys all end in click, which runs the handler if there is one and the panel is
 * enabled. Other buttons and keys go on to RoundedPanel.
 */
#include "Zeltara/Ask/ClickablePanel.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zeltara {

ClickablePanel::ClickablePanel(double radius, SystemColor fill, double opacity, std::function<void()> onClick,
                               QWidget* parent)
    : RoundedPanel(radius, fill, opacity, parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ClickablePanel::click() {
    if (onClick_ && isEnabled()) onClick_();
}

void ClickablePanel::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the panel before letting go takes the press back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    RoundedPanel::mouseReleaseEvent(event);
}

void ClickablePanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    RoundedPanel::keyPressEvent(event);
}

}  // namespace zeltara

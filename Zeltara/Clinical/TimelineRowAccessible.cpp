/*
 * Answers a screen reader's questions about one row by asking the view at the time of the call.
 * The row is held as an index, so after the list changes the same object speaks for whatever entry
 * now has that position. isValid guards the answers that need the entry, and the actions go
 * through the view's own methods, so they behave as the mouse and keyboard do.
 */
#include "Zeltara/Clinical/TimelineRowAccessible.hpp"

#include <QWidget>

#include "Zeltara/Clinical/TimelineRowsView.hpp"
#include "Zeltara/Clinical/TimelineRules.hpp"

namespace zeltara::clinical {

bool TimelineRowAccessible::isValid() const {
    // The view pointer becomes null when the view is destroyed, so it is tested before the row is
    // looked up.
    return view_ && row_ < view_->rows().size() && view_->rows()[row_].med != nullptr;
}

QWindow* TimelineRowAccessible::window() const {
    const QAccessibleInterface* list = parent();
    return list ? list->window() : nullptr;
}

QAccessibleInterface* TimelineRowAccessible::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString TimelineRowAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    const zelt::Clinical::Medication& medication = *view_->rows()[row_].med;
    switch (kind) {
    case QAccessible::Name: return QString::fromStdString(timelineAccessibility(medication));
    case QAccessible::Description: return QString::fromStdString(hoverDescription(medication));
    default: return {};
    }
}

QRect TimelineRowAccessible::rect() const {
    if (!isValid()) return {};
    const QRect row = view_->rowRect(row_);
    // rowRect is in viewport coordinates and moves with scrolling, while screen readers expect
    // screen coordinates.
    return {view_->viewport()->mapToGlobal(row.topLeft()), row.size()};
}

QAccessible::State TimelineRowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    // With no current row the optional is empty and equals no index.
    state.selected = view_->currentRow() == row_;
    state.focused = state.selected && view_->hasFocus();
    state.hotTracked = view_->hovered() == view_->rows()[row_].id;
    state.invisible = !view_->isVisible();
    state.offscreen = !view_->viewport()->rect().intersects(view_->rowRect(row_));
    return state;
}

void* TimelineRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList TimelineRowAccessible::actionNames() const {
    if (!isValid()) return {};
    return {pressAction(), setFocusAction()};
}

void TimelineRowAccessible::doAction(const QString& name) {
    if (!isValid()) return;
    if (name == pressAction()) {
        view_->pressRow(row_);
    } else if (name == setFocusAction()) {
        // Made current before the focus arrives: with no current row, the view's focusInEvent
        // would first select and announce row 0.
        view_->setCurrentRow(row_);
        view_->setFocus(Qt::OtherFocusReason);
    }
}

QStringList TimelineRowAccessible::keyBindingsForAction(const QString& name) const {
    if (name == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
    return {};
}

}  // namespace zeltara::clinical

#pragma once

// One row of the medication timeline as screen readers see it: a list item named by the row's
// accessibility label, described by the line the row gets under the pointer, placed where the
// row is painted, current and focused as the keyboard leaves it, and opened by its press
// action. It reads the view live, so it follows the rows; it is valid while its row exists.
// Main thread only.

#include <QAccessibleInterface>
#include <QPointer>

#include <cstddef>

namespace zeltara::clinical {

class TimelineRowsView;

class TimelineRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TimelineRowAccessible(TimelineRowsView* view, std::size_t row) : view_(view), row_(row) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QPointer<TimelineRowsView> view_;
    std::size_t row_;
};

}  // namespace zeltara::clinical

/*
 * Presents the rows view as a list whose children are made on demand, one per row index, and kept
 * for later queries. Counting or fetching children first drops those past the end of the list, so
 * the stored ones follow a list that shrinks. The focused child is the view's current row while
 * the view has the keyboard focus.
 */
#include "Zeltara/Clinical/TimelineRowsAccessible.hpp"

#include <QAccessibleWidget>

#include <map>

#include "Zeltara/Clinical/TimelineRowAccessible.hpp"
#include "Zeltara/Clinical/TimelineRowsView.hpp"
#include "Zeltara/Views/WidgetAccessibility.hpp"

namespace zeltara::clinical {
namespace {

// The list and its rows; the scroll bar and the viewport are left out, so that children and
// their indexes are exactly the rows.
class TimelineRowsListAccessible final : public QAccessibleWidget {
public:
    explicit TimelineRowsListAccessible(TimelineRowsView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~TimelineRowsListAccessible() override {
        // The rows were registered here under their ids, so they are also released here.
        for (const auto& [row, id] : children_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        forgetGoneRows();
        return static_cast<int>(view()->rows().size());
    }
    QAccessibleInterface* child(int index) const override {
        forgetGoneRows();
        if (index < 0 || static_cast<std::size_t>(index) >= view()->rows().size()) return nullptr;
        const auto row = static_cast<std::size_t>(index);
        // Returns the same object for a row asked for again, so that a client's reference and
        // indexOfChild keep matching.
        if (const auto known = children_.find(row); known != children_.end())
            return QAccessible::accessibleInterface(known->second);
        auto* made = new TimelineRowAccessible(view(), row);
        children_.emplace(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : children_) {
            // Nothing is dropped in this method, so a child kept from a longer list is filtered by
            // the row count instead.
            if (QAccessible::accessibleInterface(id) == child && row < view()->rows().size()) return static_cast<int>(row);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen coordinates; rowAt wants them relative to the viewport.
        const auto row = view()->rowAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return row ? child(static_cast<int>(*row)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (view()->hasFocus()) {
            if (const auto row = view()->currentRow()) return child(static_cast<int>(*row));
        }
        return QAccessibleWidget::focusChild();
    }

private:
    TimelineRowsView* view() const { return static_cast<TimelineRowsView*>(widget()); }
    // Rows past the end of a shorter list are no longer anybody's.
    void forgetGoneRows() const {
        const std::size_t count = view()->rows().size();
        // The map is ordered by row: when 10 rows become 4, this starts at key 4 and removes those
        // up to 9.
        for (auto it = children_.lower_bound(count); it != children_.end();) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = children_.erase(it);
        }
    }

    // Mutable because the const queries above both fill and prune it.
    mutable std::map<std::size_t, QAccessible::Id> children_;
};

}  // namespace

void installTimelineRowsAccessibility() {
    installWidgetAccessibility<TimelineRowsView, TimelineRowsListAccessible>();
}

}  // namespace zeltara::clinical

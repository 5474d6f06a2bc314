/*
 * Answers screen readers from the page that a SummaryPageView currently shows.
 * SummaryPageAccessible stands for the whole view, and its child() makes one PageElementAccessible
 * per page element on first request, registers it with QAccessible and remembers the id. A child
 * stores just the view and an index and looks up its name, role and rectangle afresh at each call,
 * so a changed page needs no rebuilding here. The children are deleted together with the view's
 * own interface.
 */
#include "Zeltara/VisitSummary/SummaryPageAccessible.hpp"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

#include "Zeltara/VisitSummary/SummaryPageView.hpp"
#include "Zeltara/Views/WidgetAccessibility.hpp"

namespace zeltara::visitsummary {
namespace {

// A view without a page counts as having no elements, so the bounds checks below also cover the
// missing page.
std::size_t elementCount(const SummaryPageView& view) { return view.page() ? view.page()->elements.size() : 0; }

// One heading, row or the sources paragraph of the page shown.
class PageElementAccessible final : public QAccessibleInterface {
public:
    PageElementAccessible(SummaryPageView* view, std::size_t index) : view_(view), index_(index) {}

    // Checked anew on each use: the QPointer turns null when the view is destroyed, and a new page
    // may have fewer elements than this index needs.
    bool isValid() const override { return view_ && index_ < elementCount(*view_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? view_->page()->elements[index_].name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = view_->elementRect(index_);
        // Elements are placed in the view's coordinates, while accessibility clients expect screen
        // coordinates.
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return isValid() && view_->page()->elements[index_].heading ? QAccessible::Heading : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !view_ || !view_->isVisible();
        return state;
    }

private:
    QPointer<SummaryPageView> view_;
    std::size_t index_;
};

class SummaryPageAccessible final : public QAccessibleWidget {
public:
    explicit SummaryPageAccessible(SummaryPageView* view) : QAccessibleWidget(view, QAccessible::Document) {}
    ~SummaryPageAccessible() override {
        // Registered interfaces belong to QAccessible's cache, so they are released by id there
        // and not with delete.
        for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(elementCount(*view())); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || static_cast<std::size_t>(index) >= elementCount(*view())) return nullptr;
        const auto element = static_cast<std::size_t>(index);
        // Reusing the registered interface keeps one identity per index, which indexOfChild relies
        // on when it compares pointers.
        if (const auto known = children_.find(element); known != children_.end())
            return QAccessible::accessibleInterface(known->second);
        auto* made = new PageElementAccessible(view(), element);
        children_.emplace(element, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : children_) {
            // An interface left from a longer page stays in the map, but its index is no longer
            // reported as a child.
            if (QAccessible::accessibleInterface(id) == child && index < elementCount(*view())) return static_cast<int>(index);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = view()->mapFromGlobal(QPoint(x, y));
        for (std::size_t i = 0; i < elementCount(*view()); ++i) {
            if (view()->elementRect(i).contains(local)) return child(static_cast<int>(i));
        }
        return nullptr;
    }

private:
    SummaryPageView* view() const { return static_cast<SummaryPageView*>(widget()); }

    // Element index to registered id. Mutable because the const child() fills it on demand.
    mutable std::map<std::size_t, QAccessible::Id> children_;
};

}  // namespace

void installSummaryPageAccessibility() { installWidgetAccessibility<SummaryPageView, SummaryPageAccessible>(); }

}  // namespace zeltara::visitsummary

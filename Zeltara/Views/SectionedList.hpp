#pragma once

// The list of the screens whose rows fall into sections (Labs, clinical lists, search hits,
// the timeline): one list view over plain data, with foldable sections, the header of the
// section at the top pinned while its rows scroll under it, rows drawn by the screen's painter
// with hover, selection by a stable row id, keyboard steps that skip headers, and an empty
// state when there are no rows.
//
//   auto* list = new SectionedList(std::make_unique<MyRowPainter>(rows_));
//   list->setEmptyState("magnifyingglass", "No Results", "…");
//   list->setSections({{"lipids", "Lipids", {"LDL", "HDL"}}, …});
//   connect(list, &SectionedList::rowSelected, …);
//
// Main thread only.

#include <QListView>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Views/SectionedLayout.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara {

class EmptyStateView;
class SectionedListModel;
class SectionedListPainter;

class SectionedList final : public QListView {
    Q_OBJECT
public:
    explicit SectionedList(std::unique_ptr<SectionedListPainter> painter, QWidget* parent = nullptr);
    ~SectionedList() override;

    // Replaces the sections. The chosen row id, the fold states and the scroll position stay;
    // the chosen row is selected again when it is among the new rows.
    void setSections(std::vector<ListSection> sections);
    const SectionedLayout& layout() const;

    // The chosen row id: it stays chosen while its row is folded away or missing from the
    // sections, and its row is selected whenever it is shown.
    const std::optional<std::string>& selectedId() const { return selectedId_; }
    // Chooses a row without a rowSelected signal (the screen's own selection coming in).
    void setSelectedId(std::optional<std::string> id);

    // Fold states by section key, kept across new sections. A section that is not foldable
    // is shown open whatever its state.
    bool isFolded(const std::string& key) const;
    void setFolded(const std::string& key, bool folded);
    // Opens the row's section and scrolls the row to the middle.
    void reveal(const std::string& id);
    // Scrolls so that the section's header meets the top.
    void scrollToSection(const std::string& key);

    // What shows over the list while it has no rows at all.
    void setEmptyState(std::string_view symbol, const QString& title, const QString& description);
    EmptyStateView* emptyStateView() const { return empty_; }

    // The header drawn pinned at the top for the current scroll position.
    std::optional<SectionedLayout::Pinned> pinnedHeader() const;
    // The rectangle of an entry (header or row) in the viewport.
    QRect entryRect(std::size_t entry) const;
    // The control of the current row that has the keyboard, by its place among the row's
    // controls; none while the row itself has it.
    std::optional<std::size_t> focusedControl() const { return focusedControl_; }

signals:
    // The user chose a row, by mouse or keyboard.
    void rowSelected(const std::string& id);
    // A click on a row, with its position relative to the row's top left corner.
    void rowClicked(const std::string& id, QPoint position);
    // Return or Enter on a row, or a double click.
    void rowActivated(const std::string& id);
    // A click on a header, in the list or pinned; a foldable section also folds or opens.
    void headerClicked(const std::string& key);
    void foldChanged(const std::string& key, bool folded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Tab and Shift+Tab step through the current row's controls before they leave the list.
    bool focusNextPrevChild(bool next) override;

public:
    // Keeps a row that scrolls into view clear of the pinned header.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    // The header under a point of the viewport: the pinned one first, then one in the list.
    std::optional<std::size_t> headerSectionAt(QPoint position) const;
    QRect pinnedRect() const;
    void toggle(std::size_t section);
    void showSelection();
    void updateEmptyState();
    std::vector<ListRowControl> currentControls() const;
    // Gives the keyboard to a control of the current row, or back to the row; false when the
    // row has no such control.
    bool focusControl(std::optional<std::size_t> control);
    bool stepControl(bool forward);

    std::unique_ptr<SectionedListPainter> painter_;
    SectionedListModel* model_;
    EmptyStateView* empty_ = nullptr;
    std::optional<std::string> selectedId_;
    bool quiet_ = false;  // selection changes made by the list itself, not by the user
    std::optional<std::size_t> pressedHeader_;
    std::optional<std::string> pressedRow_;
    bool pinnedHovered_ = false;
    std::optional<std::size_t> focusedControl_;
};

}  // namespace zeltara

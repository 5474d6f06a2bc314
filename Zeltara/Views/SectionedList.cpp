/*
 * Shows sections of rows in a QListView where each model index is one entry of the
 * SectionedLayout, so row() of an index is an entry number for headers and rows alike. Sections
 * and fold changes go into the model; painting, hit-testing and keyboard steps then read its
 * rebuilt layout. Entry numbers shift with every fold, so the chosen and pressed rows are held as
 * ids and looked up again. quiet_ marks selection changes the list makes itself, which must not be
 * announced as the user's.
 */
#include "Zeltara/Views/SectionedList.hpp"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/SectionedListDelegate.hpp"
#include "Zeltara/Views/SectionedListModel.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

// painter_ is declared before model_, so it is already filled when the model takes a reference to
// it. The parameter is moved from by then, and a null painter is not allowed.
SectionedList::SectionedList(std::unique_ptr<SectionedListPainter> painter, QWidget* parent)
    : QListView(parent), painter_(std::move(painter)), model_(new SectionedListModel(*painter_, this)) {
    setModel(model_);
    setItemDelegate(new SectionedListDelegate(*model_, *painter_, this));
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    // With pixel scrolling the scroll bar's value is a pixel offset, which can be compared
    // directly with the layout's tops. pinnedHeader and scrollToSection depend on that.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Makes the viewport receive the hover events from which viewportEvent works out whether the
    // pinned header is hovered.
    viewport()->setAttribute(Qt::WA_Hover);
    // A child of the list and not of the viewport, so scrolling does not move it; its geometry has
    // to be copied from the viewport by hand.
    empty_ = new EmptyStateView({}, this);
    empty_->hide();
}

SectionedList::~SectionedList() {
    // The model and the delegate refer to the painter: they go first.
    setItemDelegate(nullptr);
    setModel(nullptr);
    // Deleted here and not left to the parent's clean-up of its children, which runs only after
    // the members, painter_ among them, are gone.
    delete model_;
}

const SectionedLayout& SectionedList::layout() const { return model_->layout(); }

void SectionedList::setSections(std::vector<ListSection> sections) {
    const int offset = verticalScrollBar()->value();
    // The painter learns the width before the model takes the sections, because row heights can
    // depend on it.
    painter_->setRowWidth(viewport()->width());
    quiet_ = true;
    focusedControl_.reset();
    model_->setSections(std::move(sections));
    quiet_ = false;
    // With uniform sizes the view measures one item and uses its size for all, so this must be
    // worked out again whenever the set of shown entries changes.
    setUniformItemSizes(layout().uniformHeights());
    // Qt puts item layout off until later. Run now, it gives the scroll bar its new range before
    // the old offset is restored; otherwise the value would be clamped to the old range. An offset
    // of 900 over 600 px of content in a 400 px viewport ends at 200.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(offset);
    showSelection();
    updateEmptyState();
}

void SectionedList::setSelectedId(std::optional<std::string> id) {
    selectedId_ = std::move(id);
    showSelection();
}

bool SectionedList::isFolded(const std::string& key) const { return model_->folded().contains(key); }

// A selected row that is folded away loses its selection but not its place in selectedId_, so
// showSelection selects it again on opening. foldChanged goes out last, when the view is up to
// date, and not at all when the model reports no change.
void SectionedList::setFolded(const std::string& key, bool folded) {
    // A copy: the key may live in the sections that folding rebuilds.
    const std::string stable = key;
    quiet_ = true;
    const bool changed = model_->setFolded(stable, folded);
    quiet_ = false;
    if (!changed) return;
    setUniformItemSizes(layout().uniformHeights());
    showSelection();
    updateEmptyState();
    viewport()->update();
    emit foldChanged(stable, folded);
}

void SectionedList::reveal(const std::string& id) {
    const auto place = layout().find(id);
    if (!place) return;
    setFolded(layout().sections()[place->first].key, false);
    // Looked up only after the section is open, since opening it adds entries. With two sections
    // of three rows and the second folded, the entries are 0 to 4; the second section's first row
    // becomes entry 5 once it opens.
    const auto entry = layout().entryOf(id);
    if (!entry) return;  // its section is kept open by nothing: not foldable yet folded cannot happen
    executeDelayedItemsLayout();
    scrollTo(model_->index(int(*entry)), PositionAtCenter);
}

void SectionedList::scrollToSection(const std::string& key) {
    const auto section = layout().sectionOfKey(key);
    const auto header = section ? layout().headerEntry(*section) : std::nullopt;
    if (!header) return;
    executeDelayedItemsLayout();
    // The scroll bar clamps the value, so a section near the end may stop below the top.
    verticalScrollBar()->setValue(layout().top(*header));
}

void SectionedList::setEmptyState(std::string_view symbol, const QString& title, const QString& description) {
    empty_->setSymbol(symbol);
    empty_->setTexts(title, description);
    updateEmptyState();
}

std::optional<SectionedLayout::Pinned> SectionedList::pinnedHeader() const {
    return layout().pinned(verticalScrollBar()->value());
}

QRect SectionedList::entryRect(std::size_t entry) const { return visualRect(model_->index(int(entry))); }

// The rectangle may begin above the viewport. A header 28 px high with y at -18 leaves its lower
// 10 px visible. With nothing pinned the rectangle is empty and contains no point, so callers can
// test it directly.
QRect SectionedList::pinnedRect() const {
    const auto pinned = pinnedHeader();
    if (!pinned) return {};
    return {0, pinned->y, viewport()->width(), layout().height(*layout().headerEntry(pinned->section))};
}

std::optional<std::size_t> SectionedList::headerSectionAt(QPoint position) const {
    // The pinned header is only painted over the rows and has no index there, so indexAt would
    // report the row beneath it.
    if (const auto pinned = pinnedHeader(); pinned && pinnedRect().contains(position)) return pinned->section;
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return std::nullopt;
    const ListEntry& entry = layout().entries()[std::size_t(index.row())];
    if (entry.kind != ListEntry::Kind::header) return std::nullopt;
    return entry.section;
}

// The key is copied because setFolded rebuilds the sections it is read from. headerClicked follows
// foldChanged, so its listeners see the finished fold, and it is sent even when the fold state did
// not change.
void SectionedList::toggle(std::size_t section) {
    const std::string key = layout().sections()[section].key;
    setFolded(key, !isFolded(key));
    emit headerClicked(key);
}

// Turns the chosen id into the current index. Without a shown row, clear() drops the current index
// too, so the keyboard starts afresh. quiet_ is false on return whatever it was before, so a
// caller cannot hold it set across this call.
void SectionedList::showSelection() {
    quiet_ = true;
    const auto entry = selectedId_ ? layout().entryOf(*selectedId_) : std::nullopt;
    if (entry) {
        setCurrentIndex(model_->index(int(*entry)));
    } else {
        selectionModel()->clear();
    }
    quiet_ = false;
}

void SectionedList::updateEmptyState() {
    // rowCount includes rows folded away, so a list whose sections are all folded does not count
    // as empty.
    const bool show = !empty_->title().isEmpty() && layout().rowCount() == 0;
    empty_->setGeometry(viewport()->geometry());
    empty_->setVisible(show);
}

void SectionedList::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    QPainter painter(viewport());
    if (focusedControl_ && hasFocus()) {
        const std::vector<ListRowControl> controls = currentControls();
        // The controls are asked for again at each paint, and there may be fewer than when the
        // focus was set.
        if (*focusedControl_ < controls.size()) {
            // The focus ring of the control that has the keyboard: in the accent colour, and on
            // a selected row (drawn in the accent colour) in the selection's text colour.
            const QModelIndex current = currentIndex();
            // Control rectangles are relative to their row: one at (200, 6) in a row whose top is
            // at 84 is ringed at (200, 90).
            const QRect ring = controls[*focusedControl_].rect.translated(visualRect(current).topLeft());
            const bool onSelection = selectionModel()->isSelected(current);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(palette().color(onSelection ? QPalette::HighlightedText : QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(ring).adjusted(-2, -2, 2, 2), 5, 5);
            painter.restore();
        }
    }
    // Drawn last, so that it covers the rows and the focus ring scrolling under it.
    const auto pinned = pinnedHeader();
    if (!pinned) return;
    const ListSection& section = layout().sections()[pinned->section];
    painter_->paintHeader(painter, pinnedRect(), {section, pinned->section, layout().shownFolded(pinned->section)},
                          {false, pinnedHovered_, false});
}

void SectionedList::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // The pinned header does not move with the rows: the whole viewport is drawn again.
    viewport()->update();
}

void SectionedList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    empty_->setGeometry(viewport()->geometry());
    // Setting the same sections again measures the rows for the new width. The argument is a copy,
    // made before the model replaces the vector it comes from.
    if (painter_->setRowWidth(viewport()->width())) setSections(layout().sections());
}

bool SectionedList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto section = headerSectionAt(help->pos())) {
            const auto pinned = pinnedHeader();
            // The painter needs the position within the header actually under the pointer. With
            // the section's own header scrolled to -100 and its pinned one at 0, a pointer at y 10
            // is 10 px into the pinned header, not 110.
            const QRect rect = pinned && pinned->section == *section && pinnedRect().contains(help->pos())
                                   ? pinnedRect()
                                   : entryRect(*layout().headerEntry(*section));
            const QString tip = painter_->headerToolTip(
                {layout().sections()[*section], *section, layout().shownFolded(*section)}, help->pos() - rect.topLeft());
            if (tip.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), plainToolTip(tip), viewport());
            return true;
        }
    }
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter ||
        event->type() == QEvent::HoverLeave) {
        const bool over = event->type() != QEvent::HoverLeave &&
                          pinnedRect().contains(static_cast<QHoverEvent*>(event)->position().toPoint());
        // Repaints only when the pointer crosses the edge of the pinned header. The event still
        // goes on to the base class, which tracks the hovered row.
        if (over != pinnedHovered_) {
            pinnedHovered_ = over;
            viewport()->update(pinnedRect());
        }
    }
    return QListView::viewportEvent(event);
}

void SectionedList::mousePressEvent(QMouseEvent* event) {
    pressedHeader_.reset();
    pressedRow_.reset();
    focusControl(std::nullopt);
    if (event->button() == Qt::LeftButton) {
        if (const auto section = headerSectionAt(event->position().toPoint())) {
            // A header is not an item to select: the press only marks it, the release folds.
            pressedHeader_ = section;
            setFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
        // Kept as an id, since selecting the row may lead a listener to set new sections before
        // the release.
        if (const QModelIndex index = indexAt(event->position().toPoint()); index.isValid())
            pressedRow_ = layout().idOf(std::size_t(index.row()));
    }
    QListView::mousePressEvent(event);
}

void SectionedList::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (pressedHeader_) {
        const auto section = headerSectionAt(at);
        const auto pressed = *pressedHeader_;
        pressedHeader_.reset();
        // Sections are compared, not rectangles, so a press on a pinned header and a release on
        // the same section's header in the list still count as one click.
        if (section == pressed) toggle(pressed);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
    const auto pressed = std::move(pressedRow_);
    // A moved-from optional still holds a value, so it has to be reset as well.
    pressedRow_.reset();
    const QModelIndex index = indexAt(at);
    if (!pressed || !index.isValid()) return;
    if (layout().idOf(std::size_t(index.row())) == pressed) emit rowClicked(*pressed, at - visualRect(index).topLeft());
}

void SectionedList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && headerSectionAt(event->position().toPoint())) {
        // Qt sends the second press of a double click as this event in place of a press. Without
        // passing it on, the second release would find no pressed header.
        mousePressEvent(event);  // a second click on a header folds it back
        return;
    }
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (const auto id = index.isValid() ? layout().idOf(std::size_t(index.row())) : std::nullopt)
        emit rowActivated(*id);
}

// A focused control gets the key first, then Left and Right step between controls, then Return or
// Enter activates the row. What none of them takes goes to the base class, including Space when no
// control is focused.
void SectionedList::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (press && focusedControl_) {
        const std::vector<ListRowControl> controls = currentControls();
        const auto id = layout().idOf(std::size_t(currentIndex().row()));
        if (*focusedControl_ < controls.size() && id) {
            // Pressed as a click at its centre, the way the screen hit-tests a mouse click.
            emit rowClicked(*id, controls[*focusedControl_].rect.center());
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) && event->modifiers() == Qt::NoModifier &&
        stepControl(event->key() == Qt::Key_Right)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex current = currentIndex();
        if (const auto id = current.isValid() ? layout().idOf(std::size_t(current.row())) : std::nullopt) {
            emit rowActivated(*id);
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

// The base class would stop on headers, so steps come from the layout. Only paging asks it for a
// target by geometry, and rowNear then moves off a header: landing on header 4, page down gives
// row entry 5 and page up entry 3.
QModelIndex SectionedList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const SectionedLayout& rules = layout();
    const QModelIndex current = currentIndex();
    const std::optional<std::size_t> from =
        current.isValid() ? std::optional(std::size_t(current.row())) : std::nullopt;
    std::optional<std::size_t> to;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        to = rules.step(from, -1);
        break;
    case MoveDown:
    case MoveNext:
        to = rules.step(from, 1);
        break;
    case MoveHome:
        to = rules.firstRow();
        break;
    case MoveEnd:
        to = rules.lastRow();
        break;
    case MovePageUp:
    case MovePageDown: {
        const int direction = action == MovePageUp ? -1 : 1;
        const QModelIndex page = QListView::moveCursor(action, modifiers);
        to = page.isValid() ? rules.rowNear(std::size_t(page.row()), direction) : rules.step(from, direction);
        break;
    }
    default:
        return current;
    }
    return to ? model_->index(int(*to)) : current;
}

void SectionedList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    // An empty `selected` means that rows were only deselected, which leaves the chosen id as it
    // is.
    if (quiet_ || selected.indexes().isEmpty()) return;
    const auto id = layout().idOf(std::size_t(selected.indexes().front().row()));
    if (!id || id == selectedId_) return;
    // Stored before the signal, so a listener already reads the new id from selectedId().
    selectedId_ = id;
    emit rowSelected(*id);
}

void SectionedList::focusInEvent(QFocusEvent* event) {
    // The view makes its first item current when it takes the focus without one; here the
    // first step of the keyboard goes to the first row instead, and nothing looks chosen.
    const bool hadCurrent = currentIndex().isValid();
    quiet_ = true;
    QListView::focusInEvent(event);
    // NoUpdate drops the current index without touching the selection; moveCursor then has no
    // starting row.
    if (!hadCurrent && selectionModel()->selectedIndexes().isEmpty())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    quiet_ = false;
}

void SectionedList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    // The focused control is a place among one row's controls and would point at another row's
    // control if it outlived the move.
    focusControl(std::nullopt);
}

bool SectionedList::focusNextPrevChild(bool next) {
    if (stepControl(next)) return true;
    return QListView::focusNextPrevChild(next);
}

std::vector<ListRowControl> SectionedList::currentControls() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || std::size_t(current.row()) >= layout().entries().size()) return {};
    const ListEntry& entry = layout().entries()[std::size_t(current.row())];
    if (entry.kind != ListEntry::Kind::row) return {};
    return painter_->rowControls({layout().sections()[entry.section], entry.section, entry.row});
}

// With two controls, forward goes from the row to 0, then 1, then returns false so that the key or
// the focus moves on. Backward goes from 1 to 0, then to the row itself, which still returns true,
// and only then returns false.
bool SectionedList::stepControl(bool forward) {
    const std::size_t count = currentControls().size();
    if (count == 0) return false;
    if (forward) {
        const std::size_t next = focusedControl_ ? *focusedControl_ + 1 : 0;
        return next < count && focusControl(next);
    }
    if (!focusedControl_) return false;
    return focusControl(*focusedControl_ == 0 ? std::nullopt : std::optional(*focusedControl_ - 1));
}

bool SectionedList::focusControl(std::optional<std::size_t> control) {
    const std::vector<ListRowControl> controls = currentControls();
    if (control && *control >= controls.size()) return false;
    if (control == focusedControl_) return true;
    focusedControl_ = control;
    const QModelIndex current = currentIndex();
    // A control in range implies a valid current row, since currentControls is empty without one.
    // The model is told before the accessibility event below, so a screen reader that asks finds
    // the control.
    model_->setFocusedControl(control ? std::optional(std::pair(std::size_t(current.row()), controls[*control]))
                                      : std::nullopt);
    viewport()->update();
    // Screen readers hear the row again, now read as the control.
    if (current.isValid() && hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
    return true;
}

// Runs the normal scroll first, then corrects for the pinned header as it lies afterwards.
// QRect::bottom() is the last pixel inside, hence the + 1: under a 28 px header a row with its top
// at 10 is moved down by 18. Headers are exempt, as they may lie at the top themselves.
void SectionedList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QListView::scrollTo(index, hint);
    if (!index.isValid() || layout().entries()[std::size_t(index.row())].kind != ListEntry::Kind::row) return;
    const QRect pinned = pinnedRect();
    const QRect row = visualRect(index);
    if (!pinned.isEmpty() && row.top() < pinned.bottom() + 1)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (pinned.bottom() + 1 - row.top()));
}

}  // namespace zeltara

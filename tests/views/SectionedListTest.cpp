/*
 * Drives the real list widget with mouse, key, hover and tooltip events and checks folding,
 * selection, pinning and painting. ListFixture owns the list, records its signals and turns
 * entries of the layout into points to click. Painting is observed through a log shared with
 * LoggingPainter, which also gives fixed heights so that positions can be worked out by hand.
 * Selection is followed by row id, because entry numbers shift whenever sections fold or change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <memory>

#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

using namespace zeltara;

namespace {

constexpr int kHeaderHeight = 24;
constexpr int kRowHeight = 30;

// What the list asked the painter to draw, in order.
struct PaintLog {
    std::vector<std::string> rows;
    std::vector<std::string> hovered;
    std::vector<std::string> selected;
};

class LoggingPainter final : public SectionedListPainter {
public:
    // The list takes ownership of the painter, so the log is shared: the test keeps its own handle
    // to read what was drawn.
    explicit LoggingPainter(std::shared_ptr<PaintLog> log) : log_(std::move(log)) {}
    int headerHeight() const override { return kHeaderHeight; }
    int rowHeight(std::size_t, std::size_t) const override { return kRowHeight; }
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                  const ListRowState& state) const override {
        log_->rows.push_back(row.id());
        if (state.hovered) log_->hovered.push_back(row.id());
        if (state.selected) log_->selected.push_back(row.id());
        painter.drawText(rect, QString::fromStdString(row.id()));
    }

private:
    std::shared_ptr<PaintLog> log_;
};

std::vector<ListSection> sections(int perSection = 3) {
    std::vector<ListSection> result;
    for (const char* key : {"a", "b", "c"}) {
        ListSection section{key, std::string("Section ") + key, {}};
        // Ids are the section key and a number, such as "b1", so a test can name a row without
        // knowing its entry number.
        for (int r = 0; r < perSection; ++r) section.rowIds.push_back(key + std::to_string(r));
        result.push_back(section);
    }
    return result;
}

struct ListFixture {
    // Declared before the list, whose initialiser hands this log to the painter.
    std::shared_ptr<PaintLog> log = std::make_shared<PaintLog>();
    SectionedList list{std::make_unique<LoggingPainter>(log)};
    std::vector<std::string> selections;
    std::vector<std::pair<std::string, bool>> folds;

    ListFixture(std::vector<ListSection> data = sections(), QSize size = {300, 240}) {
        // Connected before the data is set, so a signal sent while loading would be recorded too
        // and break the tests that expect none.
        QObject::connect(&list, &SectionedList::rowSelected,
                         [this](const std::string& id) { selections.push_back(id); });
        QObject::connect(&list, &SectionedList::foldChanged,
                         [this](const std::string& key, bool folded) { folds.emplace_back(key, folded); });
        list.setSections(std::move(data));
        list.resize(size);
        list.show();
        // Lets the pending show and layout events run, so that entry rectangles are settled before
        // a test clicks on them.
        QApplication::processEvents();
    }

    QPoint centreOf(std::size_t entry) const { return list.entryRect(entry).center(); }
    // The row must have an entry: for a folded or unknown id the optional is empty and must not be
    // dereferenced.
    QPoint centreOfRow(const std::string& id) const { return centreOf(*list.layout().entryOf(id)); }

    // Mouse events go to the viewport, whose coordinates entryRect() uses. The release names the
    // left button as its cause but lists no button as still held.
    void click(QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &release);
        QApplication::processEvents();
    }
    // Keys go to the list itself, unlike mouse events, which go to its viewport.
    void key(int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&list, &press);
        QApplication::processEvents();
    }
    std::optional<std::string> current() const {
        const QModelIndex index = list.currentIndex();
        // Model rows and layout entries share their numbering, so the index leads straight to the
        // id; a header would give none.
        return index.isValid() ? list.layout().idOf(std::size_t(index.row())) : std::nullopt;
    }
    void repaint() {
        // Drawing done earlier, for instance when the list was shown, must not count. repaint()
        // paints at once, so the log is complete when this returns.
        log->rows.clear();
        log->hovered.clear();
        log->selected.clear();
        list.viewport()->repaint();
    }
};

TEST(SectionedListWidget, ClickingHeadersFoldsAndUnfoldsTheirRows) {
    ListFixture f;
    // Three headers and nine rows. Folding one section takes its three rows away and leaves its
    // header, which gives 9.
    ASSERT_EQ(f.list.model()->rowCount(), 12);
    f.click(f.centreOf(*f.list.layout().headerEntry(1)));
    EXPECT_TRUE(f.list.isFolded("b"));
    EXPECT_EQ(f.list.model()->rowCount(), 9);
    EXPECT_EQ(f.list.layout().entryOf("b0"), std::nullopt);
    f.click(f.centreOf(*f.list.layout().headerEntry(1)));
    EXPECT_FALSE(f.list.isFolded("b"));
    EXPECT_EQ(f.list.model()->rowCount(), 12);
    EXPECT_EQ(f.folds, (std::vector<std::pair<std::string, bool>>{{"b", true}, {"b", false}}));
    EXPECT_TRUE(f.selections.empty()) << "a header is never selected";
    EXPECT_FALSE(f.list.currentIndex().isValid());
}

TEST(SectionedListWidget, KeyboardSkipsHeaders) {
    ListFixture f;
    f.list.setFocus();
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.current(), "a0") << "the first row, not the first header";
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.current(), "b0") << "across the header of b";
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.current(), "a2");
    f.key(Qt::Key_End);
    EXPECT_EQ(f.current(), "c2");
    // Already on the last row, so this key sends no signal: twelve keys are pressed in this test,
    // but only eleven selections are recorded.
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.current(), "c2");
    f.key(Qt::Key_Home);
    EXPECT_EQ(f.current(), "a0");
    // With "b" folded, End goes to c2, and three steps up pass c1 and c0 and then reach a2, over
    // the headers of "c" and "b".
    f.list.setFolded("b", true);
    f.key(Qt::Key_End);
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.current(), "a2") << "over a folded section";
    EXPECT_EQ(f.selections,
              (std::vector<std::string>{"a0", "a1", "a2", "b0", "a2", "c2", "a0", "c2", "c1", "c0", "a2"}));
}

TEST(SectionedListWidget, SelectionFollowsTheRowIdAcrossNewSections) {
    ListFixture f;
    f.click(f.centreOfRow("b1"));
    EXPECT_EQ(f.selections, std::vector<std::string>{"b1"});

    // New data in another order: the same row is selected at its new place, without a signal.
    std::vector<ListSection> reordered = sections();
    std::swap(reordered[0], reordered[2]);
    // The new first row moves b1 from entry 6 to entry 7, so keeping the old entry number would
    // select b0 instead.
    reordered[1].rowIds.insert(reordered[1].rowIds.begin(), "b-new");
    f.list.setSections(reordered);
    EXPECT_EQ(f.current(), "b1");
    // Exactly one index: the old place must not stay selected beside the new one.
    EXPECT_EQ(f.list.selectionModel()->selectedIndexes().size(), 1);

    // Gone from the data: nothing is selected, but the choice is kept for when it comes back.
    std::vector<ListSection> without = sections();
    without[1].rowIds = {"b0", "b2"};
    f.list.setSections(without);
    EXPECT_FALSE(f.list.currentIndex().isValid());
    // The chosen id is kept apart from the current index, which is what lets the selection return
    // with the row.
    EXPECT_EQ(f.list.selectedId(), "b1");
    f.list.setSections(sections());
    EXPECT_EQ(f.current(), "b1");

    // Folded away and back: the same.
    f.list.setFolded("b", true);
    EXPECT_TRUE(f.list.selectionModel()->selectedIndexes().isEmpty());
    // Revealing a row unfolds its section, and the kept choice becomes current again.
    f.list.reveal("b1");
    EXPECT_FALSE(f.list.isFolded("b"));
    EXPECT_EQ(f.current(), "b1");

    f.list.setSelectedId("c0");
    EXPECT_EQ(f.current(), "c0");
    EXPECT_EQ(f.selections, std::vector<std::string>{"b1"}) << "only the user's choices are signalled";
}

TEST(SectionedListWidget, HeaderOfTheTopSectionStaysPinnedAndTakesItsClicks) {
    ListFixture f(sections(6), {300, 150});
    const SectionedLayout& layout = f.list.layout();
    // Scrolled into the middle of "b": its header is pinned at the top.
    f.list.verticalScrollBar()->setValue(layout.top(*layout.entryOf("b3")));
    QApplication::processEvents();
    ASSERT_EQ(f.list.pinnedHeader(), (SectionedLayout::Pinned{1, 0}));
    // The row under the pinned header is not what a click there reaches: the header is.
    f.click(QPoint(100, kHeaderHeight / 2));
    EXPECT_TRUE(f.list.isFolded("b"));
    EXPECT_TRUE(f.selections.empty());

    // A row scrolled into view by the keyboard lands below the pinned header, not under it.
    f.list.setFolded("b", false);
    // The top line is now 348, where b4 starts. The three steps up from b5 end at b2, which starts
    // at 288, so the list has to scroll back and leave 24 free above it for the pinned header.
    f.list.verticalScrollBar()->setValue(layout.top(*layout.entryOf("b4")));
    QApplication::processEvents();
    f.list.setSelectedId("b5");
    f.list.setFocus();
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    ASSERT_EQ(f.current(), "b2");
    EXPECT_GE(f.list.entryRect(*layout.entryOf("b2")).top(), kHeaderHeight);
}

TEST(SectionedListWidget, RowsAreDrawnOnlyWhileInViewWithTheirState) {
    std::vector<ListSection> many;
    for (int s = 0; s < 20; ++s) {
        ListSection section{"s" + std::to_string(s), "Section", {}};
        for (int r = 0; r < 500; ++r) section.rowIds.push_back("s" + std::to_string(s) + "-" + std::to_string(r));
        many.push_back(std::move(section));
    }
    ListFixture f(many, {300, 300});
    // Both rows used here are near the start and need no scrolling: s0-4 spans 24 + 120 = 144 to
    // 174 in a view 300 high.
    f.list.setSelectedId("s0-2");
    const QPoint over = f.centreOfRow("s0-4");
    QHoverEvent hover(QEvent::HoverMove, over, f.list.viewport()->mapToGlobal(over), QPoint(-1, -1));
    QApplication::sendEvent(f.list.viewport(), &hover);
    f.repaint();
    // A view of 300 holds 10 rows of 30; the 2 extra allow for rows partly cut off at the top and
    // bottom.
    EXPECT_LE(f.log->rows.size(), 300u / kRowHeight + 2) << "10,000 rows, a screenful drawn";
    EXPECT_EQ(f.log->hovered, std::vector<std::string>{"s0-4"});
    EXPECT_EQ(f.log->selected, std::vector<std::string>{"s0-2"});
}

TEST(SectionedListWidget, EmptyStateShowsWhileThereAreNoRows) {
    ListFixture f(std::vector<ListSection>{});
    f.list.setEmptyState("magnifyingglass", QStringLiteral("No Results"), QStringLiteral("Try another word."));
    EXPECT_TRUE(f.list.emptyStateView()->isVisible());
    EXPECT_EQ(f.list.emptyStateView()->title(), QStringLiteral("No Results"));
    f.list.setSections(sections());
    EXPECT_FALSE(f.list.emptyStateView()->isVisible());
    // With all three sections folded, only headers are left in the model, yet the sections still
    // have rows.
    f.list.setFolded("a", true);
    f.list.setFolded("b", true);
    f.list.setFolded("c", true);
    EXPECT_FALSE(f.list.emptyStateView()->isVisible()) << "folded rows are rows";
    // A section without rows does not count, so the empty state comes back although the data is
    // not empty.
    f.list.setSections({{"a", "A", {}}});
    EXPECT_TRUE(f.list.emptyStateView()->isVisible());
}

// Rows of wrapping text: the narrower the list, the taller each row; headers carry a tooltip.
class WrappingPainter final : public SectionedListPainter {
public:
    // Before a width is known the height is 1, which avoids a division by zero. After that 300
    // gives 20 and 200 gives 30.
    int rowHeight(std::size_t, std::size_t) const override { return width_ > 0 ? 6000 / width_ : 1; }
    // The result tells whether the width changed, and with it the row heights; an unchanged width
    // reports false.
    bool setRowWidth(int width) override {
        if (width == width_) return false;
        width_ = width;
        return true;
    }
    void paintRow(QPainter&, const QRect&, const ListRowRef&, const ListRowState&) const override {}
    QString headerToolTip(const ListHeaderRef& header, QPoint position) const override {
        // The position decides the text: left of 50 it gets " left" added, further right it is the
        // key alone.
        return QString::fromStdString(header.section.key) + (position.x() < 50 ? QStringLiteral(" left") : QString());
    }

private:
    int width_ = 0;
};

TEST(SectionedListWidget, RowHeightsFollowTheWidthAndHeadersHaveTooltips) {
    SectionedList list(std::make_unique<WrappingPainter>());
    // A scroll bar could take width from the viewport, and the check further down expects it to be
    // exactly as wide as the list.
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.resize(300, 400);
    list.setSections(sections(1));
    list.show();
    QApplication::processEvents();
    const std::size_t row = *list.layout().entryOf("a0");
    EXPECT_EQ(list.layout().height(row), 6000 / list.viewport()->width());
    list.resize(200, 400);
    // The new heights are read only after the pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(list.layout().height(row), 6000 / list.viewport()->width());
    EXPECT_EQ(list.viewport()->width(), 200);

    // The point lies 10 from the left edge of the header of "b", under the painter's limit of 50,
    // hence "b left".
    const QPoint header = list.entryRect(*list.layout().headerEntry(1)).topLeft() + QPoint(10, 5);
    QHelpEvent help(QEvent::ToolTip, header, list.viewport()->mapToGlobal(header));
    QApplication::sendEvent(list.viewport(), &help);
    // The expected text goes through plainToolTip() as well, because the comparison is with the
    // text as the tooltip holds it.
    EXPECT_EQ(QToolTip::text(), plainToolTip(QStringLiteral("b left")));
}

}  // namespace

/*
 * Checks what assistive technology sees of the painted timeline list and how the keyboard drives
 * it. A fixture feeds medications into a real TimelineRowsView and asks Qt for its accessible
 * interface; the tests then read rows through that interface and compare them with the view's own
 * state and with the text rules. Lists are replaced during a test, so element identity, the
 * current row and the selection are checked across the change. The view must be shown and laid out
 * before geometry is read, and it must hold focus before the keyboard test starts.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <deque>
#include <string>
#include <vector>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "Zeltara/Clinical/TimelineRowsView.hpp"
#include "Zeltara/Clinical/TimelineRules.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::clinical {
namespace {

using zelt::Clinical::Medication;

// The name doubles as the id, so the tests can compare clicked or hovered ids with plain names
// such as "Drug 2". Only active medications get a takenFrom.
Medication timelineMedication(const std::string& name, bool active, std::int64_t mentions) {
    Medication m;
    m.id = m.name = name;
    m.detail = active ? "5 mg" : "";
    m.status = active ? "current" : "stopped";
    m.isActive = active;
    m.mentions = mentions;
    m.lastDate = "2024-05-20";
    if (active) m.takenFrom = "2023-11-02";
    m.dates = {"2024-05-20", "2023-11-02"};
    return m;
}

// A list of ten rows in a view that shows three of them.
struct RowsFixture {
    std::vector<Medication> medications;
    // A deque keeps references to its elements valid when another is appended, so rows still held
    // by the view stay usable while show() prepares the next list. A vector could reallocate and
    // move the lists.
    std::deque<std::vector<Medication>> shownLists;  // the rows point into them
    TimelineRowsView view{200};
    QAccessibleInterface* list = nullptr;

    RowsFixture() {
        // Even rows are active and odd ones stopped, and row i has i + 1 mentions, so "Drug 0"
        // reads "1 mention" in the singular.
        for (int i = 0; i < 10; ++i) medications.push_back(timelineMedication("Drug " + std::to_string(i), i % 2 == 0, i + 1));
        show(medications);
        // Exactly three row heights, which puts rows 0 to 2 in view and leaves 3 to 9 off screen
        // at the start.
        view.resize(700, view.rowHeight() * 3);
        view.show();
        list = QAccessible::queryAccessibleInterface(&view);
    }
    // Stores the list first and builds the entries from the stored copy, because the entries refer
    // to the medications rather than own them. Building them from the parameter would leave them
    // dangling on return.
    void show(std::vector<Medication> shown) {
        shownLists.push_back(std::move(shown));
        std::vector<TimelineEntry> entries;
        for (const Medication& m : shownLists.back()) entries.push_back(TimelineEntry::of(m));
        view.setRows(std::move(entries), {*zelt::Clinical::day("2023-01-01"), *zelt::Clinical::day("2025-01-01")});
    }
    void press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers synchronously, so the effect of a key can be checked on the next
        // line, and the event may live on the stack.
        QApplication::sendEvent(&view, &event);
    }
};

TEST(TimelineRowsAccessibility, EveryRowIsAnElementWithItsLabelAndPlace) {
    RowsFixture f;
    ASSERT_NE(f.list, nullptr);
    EXPECT_EQ(f.list->role(), QAccessible::List);
    ASSERT_EQ(f.list->childCount(), 10);
    const QRect shown = f.list->rect();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* row = f.list->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->parent(), f.list);
        EXPECT_EQ(f.list->indexOfChild(row), i);
        EXPECT_EQ(f.list->child(i), row) << "asked twice, the same element";
        const auto& m = f.medications[static_cast<std::size_t>(i)];
        EXPECT_EQ(row->text(QAccessible::Name).toStdString(), timelineAccessibility(m));
        EXPECT_EQ(row->text(QAccessible::Description).toStdString(), hoverDescription(m));
        // Rows in view lie inside the list and are found at their centre; the others are marked off screen.
        const bool inView = i < 3;
        EXPECT_EQ(row->state().offscreen, !inView);
        if (inView) {
            EXPECT_TRUE(shown.contains(row->rect())) << "row " << i;
            EXPECT_EQ(f.list->childAt(row->rect().center().x(), row->rect().center().y()), row);
        }
    }
    EXPECT_EQ(f.list->child(0)->text(QAccessible::Name).toStdString(),
              "Drug 0, 1 mention, recorded as taken from 2 Nov 2023 to 20 May 2024, current");
    EXPECT_EQ(f.list->child(10), nullptr);
    EXPECT_EQ(f.list->childAt(shown.left() - 5, shown.top() - 5), nullptr);
}

TEST(TimelineRowsAccessibility, FollowsTheRowsWhenTheyChange) {
    RowsFixture f;
    // Keeps the id and not the pointer, since the element for row 7 is expected to go away and its
    // pointer could not be used afterwards.
    const QAccessible::Id gone = QAccessible::uniqueId(f.list->child(7));
    QAccessibleInterface* first = f.list->child(0);
    f.show({f.medications[9], f.medications[4]});
    ASSERT_EQ(f.list->childCount(), 2);
    // Elements belong to positions, not medications: the one for row 0 survives the change and now
    // reads as Drug 9.
    EXPECT_EQ(f.list->child(0), first);
    EXPECT_EQ(first->text(QAccessible::Name).toStdString(), timelineAccessibility(f.medications[9]));
    EXPECT_EQ(f.list->child(1)->text(QAccessible::Name).toStdString(), timelineAccessibility(f.medications[4]));
    EXPECT_EQ(QAccessible::accessibleInterface(gone), nullptr) << "a row past the end of the list is dropped";
    f.show({});
    EXPECT_EQ(f.list->childCount(), 0);
    EXPECT_EQ(f.list->child(0), nullptr);
}

TEST(TimelineRowsAccessibility, KeyboardCurrentRowIsSelectedFocusedAndOpens) {
    RowsFixture f;
    std::vector<std::string> opened;
    QObject::connect(&f.view, &TimelineRowsView::rowClicked, [&](const QString& id) { opened.push_back(id.toStdString()); });
    f.view.activateWindow();
    f.view.setFocus(Qt::TabFocusReason);
    // Focus reaches the widget through the window system and may take several event loop turns, so
    // the test waits for it. The checks below mean nothing without it, hence the ASSERT.
    ASSERT_TRUE(zelt::test::waitUntil([&] { return f.view.hasFocus(); }));
    EXPECT_EQ(f.view.currentRow(), std::optional<std::size_t>(0)) << "reaching the list makes its first row current";
    EXPECT_EQ(f.list->focusChild(), f.list->child(0));

    f.press(Qt::Key_Down);
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.view.currentRow(), std::optional<std::size_t>(2));
    EXPECT_TRUE(f.list->child(2)->state().focused);
    EXPECT_TRUE(f.list->child(2)->state().selected);
    EXPECT_FALSE(f.list->child(0)->state().selected);
    EXPECT_EQ(f.view.hovered(), std::optional<std::string>("Drug 2")) << "the line under the list describes it";

    f.press(Qt::Key_End);
    EXPECT_EQ(f.view.currentRow(), std::optional<std::size_t>(9));
    EXPECT_FALSE(f.list->child(9)->state().offscreen) << "scrolled into view";
    EXPECT_TRUE(f.list->rect().contains(f.list->child(9)->rect()));
    // Down on the last row stays there and does not wrap to the top.
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.view.currentRow(), std::optional<std::size_t>(9));
    // Return opens row 9, Home moves to row 0 without opening it, and Space opens that one, which
    // gives the two ids expected below.
    f.press(Qt::Key_Return);
    f.press(Qt::Key_Home);
    f.press(Qt::Key_Space);
    EXPECT_EQ(opened, (std::vector<std::string>{"Drug 9", "Drug 0"}));

    // A screen reader opens or focuses a row through its actions.
    QAccessibleActionInterface* actions = f.list->child(4)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened.back(), "Drug 4");
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(f.view.currentRow(), std::optional<std::size_t>(4));

    // The current row follows its medication when the list changes, and goes with it.
    f.show({f.medications[5], f.medications[4]});
    // Drug 4 was current at row 4 and now sits at row 1, so the index changes while the medication
    // stays the same.
    EXPECT_EQ(f.view.currentRow(), std::optional<std::size_t>(1));
    f.show({f.medications[5]});
    EXPECT_EQ(f.view.currentRow(), std::nullopt);
    EXPECT_FALSE(f.list->child(0)->state().selected);
}

}  // namespace
}  // namespace zeltara::clinical

/*
 * Drives a real timeline screen on a model whose date is pinned, and checks both what the reader
 * sees and what the model is told. Each test gives the screen's load a loader with made-up rows,
 * shows the screen and waits for the load to end before it looks at anything. It then acts through
 * clicks, filter text, key events or direct calls. Results are read back from the year groups, the
 * labels, the list's accessibility roles, the stored defaults and the model's properties.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include <string>
#include <vector>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Timeline/CategoryChip.hpp"
#include "Zeltara/Timeline/TimelineScreen.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/timeline/TimelineRows.hpp"

namespace zeltara::timeline::test {
namespace {

using zeltara::test::Harness;
using zeltara::test::waitUntil;

// Entries of three years, one of every kind the default chips switch, and one lab date
// (off by default).
// The first row whose spoken text names the title, or an invalid index.
QModelIndex rowTitled(const QAbstractItemModel& rows, const QString& title) {
    // The spoken text of a row changes while one of its controls has the keyboard, so tests look a
    // row up before they send Tab and keep the index.
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (rows.index(i, 0).data(Qt::AccessibleTextRole).toString().contains(title)) return rows.index(i, 0);
    }
    return QModelIndex();
}

// The order matters: tests pick entries by position, with the visit at 1 and the ECG at 3.
std::vector<TimelineItem> screenSample() {
    std::vector<TimelineItem> items;
    const auto add = [&](DatedRow row, std::vector<TimelineExtra> extras = {}) {
        // The id is the size before the row is added, so the four entries get 0 to 3.
        items.push_back({static_cast<std::int64_t>(items.size()), std::move(row), std::move(extras)});
    };
    add(dated("2027-02-01", "checkup_due", "Skin check"));
    // The row and its two extras name pages 1, 2 and 3 of the same document, so the requested page
    // tells which of them was opened.
    add(dated("2026-11-20", "event", "Cardiology visit", "d1", 1, "Cardiology letter"),
        {{"result: Troponin", "d1", 2}, {"planned: echo", "d1", 3}});
    add(dated("2026-03-05", "result", "CRP", "d2", 1));
    add(dated("2025-06-01", "apple_health", "ECG: sinus rhythm"));
    return items;
}

// The pinned date is the day of the cardiology visit, which makes that entry today's. Members are
// destroyed in reverse order, so the screen goes before the model it refers to, and the model
// before the harness.
struct TimelineScreenTest : ::testing::Test {
    Harness harness{zeltara::test::Arguments{{"now", "2026-11-20"}}};
    AppModel& model = harness.startAndSettle();
    TimelineScreen screen{model};

    void loadSample() {
        // The 9 is the number of mentions before folding, given apart from the four entries; the
        // count label's tooltip shows both.
        screen.load()->setLoader([](const ReadContext&) { return TimelineEntries::of(screenSample(), 9); });
        screen.resize(1100, 700);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return screen.hasLoaded(); }));
    }
    // Keeps the order of the groups, so comparing the result also checks how the years are sorted.
    std::vector<std::string> years() const {
        std::vector<std::string> out;
        for (const YearGroup& group : screen.groups()) out.push_back(group.year);
        return out;
    }
    // The category's numeric value is the index, so the screen's chips have to stand in the order
    // of the enum.
    const CategoryChip& chip(TimelineCategory category) const {
        return *screen.chips()[static_cast<std::size_t>(category)];
    }
};

TEST_F(TimelineScreenTest, DefaultsShowEverythingButLabDatesWithTheRail) {
    loadSample();
    EXPECT_EQ(years(), (std::vector<std::string>{"2027", "2026", "2025"}));
    // The CRP result is the one left out. Its year still shows because the visit is also of 2026.
    EXPECT_EQ(screen.countLabel()->text(), "3 of 4 entries");
    EXPECT_TRUE(screen.countLabel()->toolTip().contains("9 dated mentions in the documents were folded into 4 entries"));
    EXPECT_TRUE(chip(TimelineCategory::checkups).isChecked());
    EXPECT_FALSE(chip(TimelineCategory::labs).isChecked());
    // A chip counts its entries even while it is switched off.
    EXPECT_EQ(chip(TimelineCategory::labs).count(), 1U);
    EXPECT_TRUE(screen.rail()->isVisible());
}

TEST_F(TimelineScreenTest, AChipClickStoresTheWholeChoiceAndTheCountsStay) {
    loadSample();
    screen.toggleCategory(TimelineCategory::labs);
    // The stored text names every category that is on, not just the one clicked, and labs takes
    // its place before health instead of going to the end.
    EXPECT_EQ(textOf(model.defaults(), keys::timelineCategories),
              "encounters,messages,imaging,procedures,plans,checkups,labs,health");
    EXPECT_TRUE(flagOf(model.defaults(), keys::timelineMessagesIntroduced));
    EXPECT_TRUE(flagOf(model.defaults(), keys::timelineCheckupsIntroduced));
    EXPECT_EQ(screen.countLabel()->text(), "4 of 4 entries");

    // Labs stays on from the step before. The skin check was the only entry of 2027, so that year
    // goes with its category, while the chip still counts it.
    screen.toggleCategory(TimelineCategory::checkups);
    EXPECT_FALSE(chip(TimelineCategory::checkups).isChecked());
    EXPECT_EQ(chip(TimelineCategory::checkups).count(), 1U);
    EXPECT_EQ(years(), (std::vector<std::string>{"2026", "2025"}));
}

TEST_F(TimelineScreenTest, UpcomingOnlyKeepsTodayAndCheckupsSoonestFirst) {
    loadSample();
    screen.upcomingButton()->click();
    // The years now run forward, 2026 before 2027, the reverse of the default list. The CRP result
    // and the ECG are past and drop out.
    EXPECT_TRUE(flagOf(model.defaults(), keys::timelineUpcoming));
    // Today's visit is not of a category that looks ahead, yet it is dated today: it stays.
    EXPECT_EQ(years(), (std::vector<std::string>{"2026", "2027"}));
    EXPECT_FALSE(screen.rail()->isHidden());
}

TEST_F(TimelineScreenTest, AFilterTextMatchingNothingShowsWhatToDo) {
    loadSample();
    // The label spells it with a capital T, so the match ignores case. A hit in an extra keeps the
    // whole visit, and with it the year 2026.
    screen.setSearch("troponin");  // only an extra's label names it
    EXPECT_EQ(years(), std::vector<std::string>{"2026"});
    EXPECT_TRUE(screen.rail()->isHidden());
    screen.setSearch("zzz");
    EXPECT_TRUE(screen.groups().empty());
    const EmptyStateView* empty = screen.list()->emptyStateView();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
}

// Every change of the filters shows the list it leaves from the top, wherever the reader had
// scrolled to; Find in This Screen gives the filter text the focus.
TEST_F(TimelineScreenTest, EveryFilterChangeShowsItsListFromTheTopAndFindFocusesTheFilter) {
    screen.load()->setLoader([](const ReadContext&) {
        std::vector<TimelineItem> items;
        for (int day = 0; day < 300; ++day) {
            // Gives 28 entries to a year, months 01 to 09 and days 10 to 19, so each date is valid
            // without padding. Day 0 is 2026-01-10 and day 299 is 2016-03-19.
            const std::string date = std::to_string(2026 - day / 28) + "-0" + std::to_string(1 + day % 9) + "-1" +
                                     std::to_string(day % 10);
            // Even days are lab results, which are off by default, so 150 events remain on show.
            items.push_back({day, dated(date, day % 2 ? "event" : "result", "Entry " + std::to_string(day), "d1", 1), {}});
        }
        // These are dated after the pinned day and make the upcoming list long enough to scroll
        // too. Their ids start at 300 to stay clear of the entries above.
        for (int later = 0; later < 60; ++later)
            items.push_back({300 + later, dated("2027-0" + std::to_string(1 + later % 9) + "-1" + std::to_string(later % 10),
                                                "checkup_due", "Check " + std::to_string(later)), {}});
        return TimelineEntries::of(items, items.size());
    });
    screen.resize(1100, 700);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.hasLoaded(); }));
    QScrollBar& bar = *screen.list()->verticalScrollBar();
    // The order counts, as each change works on the list the one before it left: upcoming goes on,
    // then off, then the text narrows the list, then checkups are switched off under that text.
    const std::function<void()> changes[] = {
        [&] { screen.upcomingButton()->click(); },
        [&] { screen.upcomingButton()->click(); },
        [&] { screen.setSearch("Entry"); },
        [&] { screen.toggleCategory(TimelineCategory::checkups); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // Without a range to scroll, the maximum would be 0 and the check below would pass without
        // proving anything.
        ASSERT_TRUE(waitUntil([&] { return bar.maximum() > 0; })) << i;
        bar.setValue(bar.maximum());
        changes[i]();
        // Lets pending layout and queued updates run, so the bar is read in its final state.
        QApplication::processEvents();
        EXPECT_EQ(bar.value(), 0) << "change " << i;
    }

    model.selection = SidebarItem::timeline;
    screen.list()->setFocus();
    // Makes sure the focus starts elsewhere, so that finding it in the filter field proves it
    // moved. The window's focus widget can be asked for even when the window is not active.
    ASSERT_EQ(screen.focusWidget(), screen.list());
    // The request is the change of the number, not its value, hence one more than whatever it
    // holds.
    model.focusSearchTick = model.focusSearchTick() + 1;
    EXPECT_EQ(screen.focusWidget(), screen.field()->lineEdit());
}

TEST_F(TimelineScreenTest, RowsLeadToTheirDocumentPageAndToTheEcg) {
    loadSample();
    const auto& items = screen.entries().items;
    screen.openEntry(items[1]);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{"d1"});
    EXPECT_EQ(model.requestedPage(), std::optional<std::int64_t>(1));
    screen.openExtra(items[1].extras[1]);
    EXPECT_EQ(model.requestedPage(), std::optional<std::int64_t>(3));

    // Set beforehand so that the test can see the ECG entry clear it.
    model.compareMetric = std::string("Weight");
    // This entry has no document; it leads to the labs screen with its date and metric set.
    screen.openEntry(items[3]);
    EXPECT_EQ(model.pendingECGDate(), std::optional<std::string>("2025-06-01"));
    EXPECT_EQ(model.selectedMetric(), std::optional<std::string>("ECG recordings"));
    EXPECT_EQ(model.compareMetric(), std::nullopt);
    EXPECT_EQ(model.selection(), SidebarItem::labs);
}

// A row's calendar button and extra chips are reached with Tab (or Right) from the row, read out
// with their labels and hints, and pressed with Return.
TEST_F(TimelineScreenTest, TheKeyboardReachesARowsCalendarButtonAndChips) {
    loadSample();
    SectionedList* list = screen.list();
    QAbstractItemModel* rows = list->model();
    const auto rowOf = [&](const QString& title) { return rowTitled(*rows, title); };
    // Sent straight to the list and handled before the call returns, so the next line already sees
    // the effect.
    const auto key = [&](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
    };
    // Gives the label and the hint. Both come from the row's own index, which answers for the
    // focused control while there is one.
    const auto spoken = [&](const QModelIndex& index) {
        return std::pair(index.data(Qt::AccessibleTextRole).toString().toStdString(),
                         index.data(Qt::AccessibleDescriptionRole).toString().toStdString());
    };

    const QModelIndex visit = rowOf(QStringLiteral("Cardiology visit"));
    ASSERT_TRUE(visit.isValid());
    list->setCurrentIndex(visit);
    EXPECT_EQ(list->focusedControl(), std::nullopt);
    key(Qt::Key_Tab);
    EXPECT_EQ(list->focusedControl(), std::optional<std::size_t>(0));
    EXPECT_EQ(spoken(visit), std::pair(std::string("Also on this date: result: Troponin, page 2"), std::string("Opens that page")));
    key(Qt::Key_Right);
    EXPECT_EQ(spoken(visit).first, "Also on this date: planned: echo, page 3");
    key(Qt::Key_Return);
    EXPECT_EQ(model.requestedPage(), std::optional<std::int64_t>(3));
    // Return left the second chip focused, so it takes two steps: from control 1 to 0, then from 0
    // to the row.
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(list->focusedControl(), std::nullopt) << "back on the row";
    EXPECT_EQ(spoken(visit).first, screen.list()->model()->index(visit.row(), 0).data(Qt::DisplayRole).toString().toStdString());

    const QModelIndex checkup = rowOf(QStringLiteral("Skin check"));
    ASSERT_TRUE(checkup.isValid());
    // The skin check has no extras, so the first control Tab reaches is its calendar button.
    list->setCurrentIndex(checkup);
    key(Qt::Key_Tab);
    EXPECT_EQ(spoken(checkup).first, "Add \u201CSkin check\u201D to your calendar program");
    EXPECT_FALSE(spoken(checkup).second.empty());
}

// Tab from a selected row to its first chip marks the chip: a ring that stands out from the
// selection beneath it. The row itself says what choosing it does, when it opens a document.
TEST_F(TimelineScreenTest, AControlReachedWithTabIsMarkedOnTheSelectedRowAndTheRowSaysWhatItOpens) {
    loadSample();
    // A widget has the keyboard focus only in an active window, and the check on the list's focus
    // below depends on it.
    screen.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &screen; }));
    SectionedList* list = screen.list();
    QAbstractItemModel* rows = list->model();
    const auto rowOf = [&](const QString& title) { return rowTitled(*rows, title); };
    const auto hint = [&](const QString& title) {
        return rowOf(title).data(Qt::AccessibleDescriptionRole).toString().toStdString();
    };
    EXPECT_EQ(hint(QStringLiteral("Cardiology visit")), "Opens the document");
    // Neither of these two entries has a document, so there is no hint to read out.
    EXPECT_EQ(hint(QStringLiteral("Skin check")), "");
    EXPECT_EQ(hint(QStringLiteral("ECG: sinus rhythm")), "");

    const QModelIndex visit = rowOf(QStringLiteral("Cardiology visit"));
    // The palette belongs to the whole application, so it is kept here and put back after the loop
    // for the tests that follow.
    const QPalette system = QApplication::palette();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(look::palette(appearance));
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(visit);
        ASSERT_TRUE(list->hasFocus());
        // The row has to be selected in both pictures, so that the ring is the difference between
        // them and not the selection.
        ASSERT_TRUE(list->selectionModel()->isSelected(visit));
        ASSERT_EQ(list->focusedControl(), std::nullopt);
        const QRect row = list->visualRect(visit);
        const QImage before = list->viewport()->grab().toImage().copy(row);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(list, &tab);
        ASSERT_EQ(list->focusedControl(), std::optional<std::size_t>(0));
        const QImage after = list->viewport()->grab().toImage().copy(row);
        ASSERT_EQ(before.size(), after.size());
        // Pixels that clearly changed: a mark in a colour close to the selection's is no mark.
        int marked = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const QColor a = before.pixelColor(x, y);
                const QColor b = after.pixelColor(x, y);
                // The comparison yields 0 or 1, so this counts pixels. A shift of 60 in each
                // channel sums to 180 and counts; 40 in each gives 120 and does not. A full ring
                // of that size has 110 x 16 - 106 x 12 = 488 pixels, well over the 200 asked for.
                marked += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 150;
            }
        }
        // A ring two pixels wide around a chip some 110 by 16 pixels.
        EXPECT_GT(marked, 200) << "the chip that has the keyboard is marked, appearance " << int(appearance);
        // Back to the row, as the next appearance starts by asserting that no control is focused.
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(list, &left);
    }
    QApplication::setPalette(system);
}

TEST_F(TimelineScreenTest, ALoadOverwrittenByANewerOneNeverComesBack) {
    // Atomic because the loader runs on another thread while the test goes on and sets the flag.
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
    screen.load()->setLoader([&](const ReadContext&) {
        // The first load waits until the second has been asked for and gives the old rows.
        if (calls.fetch_add(1) == 0) {
            while (!release.load()) std::this_thread::yield();
            return TimelineEntries::of({{0, dated("2001-01-01", "event", "Old"), {}}}, 1);
        }
        return TimelineEntries::of(screenSample(), 4);
    });
    screen.show();
    // The first loader must already be running, or the newer request would not overtake anything.
    ASSERT_TRUE(waitUntil([&] { return calls.load() == 1; }));
    screen.load()->invalidate();
    release = true;
    // Waits for the loading to end as well, since rows alone could be there before the newer load
    // is done.
    ASSERT_TRUE(waitUntil([&] { return screen.hasLoaded() && !screen.load()->isLoading(); }));
    // The old load gives one entry and the new one four, so the number tells which of them won.
    EXPECT_EQ(screen.entries().items.size(), 4U);
}

}  // namespace
}  // namespace zeltara::timeline::test

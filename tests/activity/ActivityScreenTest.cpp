/*
 * Drives the activity screen, its detail pane, the ECG sheet and the workouts table as widgets,
 * most of it against a started model with a real library database. A test writes rows with SQL,
 * makes them known through a reload, an import or the model's import fields, then reads labels,
 * tables and selections back. Loads finish on their own time, so their results are awaited with
 * waitUntil; checks without a wait pin down what has to change at once. The clock stands at 20
 * November 2026, just after the seeded days. Tests that must prepare the harness before the model
 * starts build their own instead of using the fixture.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Activity/ActivityScreen.hpp"
#include "Zeltara/Health/EcgSheet.hpp"
#include "Zeltara/Health/HealthDetailPane.hpp"
#include "Zeltara/Health/MetricPane.hpp"
#include "Zeltara/Health/WorkoutsPane.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/HealthExportBuilder.hpp"
#include "tests/support/JobGate.hpp"

namespace zeltara::activity {
namespace {

using zeltara::test::Harness;
using zeltara::test::waitUntil;
using zeltara::test::spin;

// The harness has to stay declared before the model: members are initialized in this order, and
// the reference comes from starting the harness.
struct ActivityScreenTest : ::testing::Test {
    Harness harness{{{"now", "2026-11-20"}}};
    AppModel& model = harness.startAndSettle();

    // Asks the model on each call instead of keeping a reference, and needs a library to be open.
    zelt::Database& db() { return model.library()->db(); }
    // Adds a catalogue row. The unit is 'count' for every type, heart rate included, so tests that
    // check unit texts cannot build on it.
    void typed(const std::string& type, const std::string& name, const std::string& kind, const std::string& measurement) {
        db().run("INSERT INTO health_types (type, name, kind, measurement, unit) VALUES (?, ?, ?, ?, 'count')",
                 {type, name, kind, measurement});
    }
    // Two catalogued types, but daily values for steps alone: 1000 on 1 November up to 9000 on the
    // 9th. Tests count on these nine points and on the 9th being the newest day.
    void healthData() {
        typed(std::string(stepCount), "Steps", "cumulative", "daily");
        typed("HKQuantityTypeIdentifierHeartRate", "Heart rate", "discrete", "sample");
        // The date is built from one digit, so the loop must end at 9; a 10 would give
        // "2026-11-010".
        for (int d = 1; d <= 9; ++d) {
            db().run("INSERT INTO health_daily (date, type, value, count, unit) VALUES (?, ?, ?, 1, 'count')",
                     {"2026-11-0" + std::to_string(d), std::string(stepCount), 1000.0 * d});
        }
        db().run("INSERT INTO health_imports (export_date, mode, records_seen) VALUES ('2026-11-19', 'full', 1234)", {});
        // Until the new revision is out: a revision that lands later starts every shown pane's
        // load again, beside the one a test holds.
        model.reload();
        // ASSERT_TRUE returns from the function it stands in, which is why this helper is void. A
        // timeout is recorded as a failure but ends the helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return !model.isReloading(); }));
    }
    // Writes the period as its stored text, such as "1Y" or "All", under the key the panes are
    // given, so a shown pane follows it like a choice made by the user.
    void setPeriod(const std::string& raw) { model.defaults().set(keys::healthRange.name, raw); }
};

// Onboarding depends on two things: a finished read that found nothing, and no import under way.
// Each is changed on its own here.
TEST_F(ActivityScreenTest, AnEmptyLibraryShowsTheOnboardingOnceItsFirstReadIsIn) {
    ActivityScreen screen(model);
    EXPECT_FALSE(screen.showsOnboarding()) << "nothing is decided before the first read";
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.loaded(); }));
    EXPECT_TRUE(screen.showsOnboarding());
    // An import in progress keeps the split view with its progress line.
    model.healthImportStatus = std::string("Reading export.zip\u2026");
    // Checked without a wait: the status alone has to switch the view, with no new read in
    // between.
    EXPECT_FALSE(screen.showsOnboarding());
}

// What an import stored shows as soon as it has ended, in the list, the pane and the footer,
// without the library's reload after it
// (which reads every measurement: long after a sensor's years of readings). The watcher, which
// would reload on the writes below, looks only once an hour here.
TEST(ActivityScreenImport, AnEndedImportShowsWhatItStoredWithoutWaitingForTheLibrarysReload) {
    Harness harness{{{"now", "2026-11-20"}}};
    // Has to be set before the model starts. The fixture starts its model while its members are
    // initialized, so this test uses its own harness.
    harness.env.timings.watcher = std::chrono::hours(1);
    AppModel& model = harness.startAndSettle();
    ActivityScreen screen(model);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.loaded(); }));
    ASSERT_TRUE(screen.showsOnboarding());
    // Kept for the last check: a reload landing during the test would change the revision and
    // could be what made the rows appear.
    const std::int64_t revision = model.revision();
    model.healthImportStatus = std::string("Reading export.zip\u2026");
    zelt::Database& db = model.library()->db();
    // No daily values are stored. The type's row and the import's row have to be enough to end the
    // onboarding.
    db.run("INSERT INTO health_types (type, name, kind, measurement, unit) VALUES (?, 'Steps', 'cumulative', 'daily', "
           "'count')",
           {std::string(stepCount)});
    db.run("INSERT INTO health_imports (export_date, mode, records_seen) VALUES ('2026-11-19', 'full', 1234)", {});
    // The result is set while the status still stands, so whatever reacts to the status going away
    // already finds the result.
    model.healthImportResult = std::string("Apple Health full import of export 2026-11-19");
    model.healthImportStatus = std::nullopt;
    EXPECT_TRUE(waitUntil([&] { return !screen.showsOnboarding(); }));
    // The footer and the pane say it too.
    const auto shows = [&](const QString& start) {
        // The labels are looked up on each poll, since the screen may replace them while it loads.
        // isVisibleTo leaves out labels on hidden pages, and the prefix match leaves the rest of
        // the text open.
        const auto labels = screen.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
            return label->isVisibleTo(&screen) && label->text().startsWith(start);
        });
    };
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("Data through ")); }));
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("Steps")); }));
    EXPECT_EQ(model.revision(), revision) << "no reload of the library was needed";
}

// "Re-import Everything" clears the tables it fills again; the ECG recordings it keeps are said
// to be kept, not counted as none, and the samples it stores in place of the stored ones are
// not called new. Its line writes counts and the export's date as every screen does.
TEST(ActivityScreenImport, AReimportSaysWhatItDidAndThatTheStoredRecordingsStay) {
    Harness harness{{{"now", "2026-11-20"}}};
    zelt::test::HealthExport data;
    data.exportDate = "2026-05-20 08:00:00 +0200";
    // 1200 readings of six minutes make 7200 minutes, which is five days. The last, i = 1199, is
    // minute 7194: day 1 + 4 = 5, hour 1434 / 60 = 23, minute 54, so "2026-05-05 23:54".
    for (int i = 0; i < 1200; ++i) {  // every six minutes for five days
        const int minutes = i * 6;
        char start[40];
        std::snprintf(start, sizeof start, "2026-05-%02d %02d:%02d:00 +0200", 1 + minutes / 1440, minutes % 1440 / 60,
                      minutes % 60);
        data.add(zelt::test::HealthRecord{std::string(stepCount), start, std::nullopt, "10", "count"});
    }
    for (const char* day : {"01", "02", "03"}) {  // weights, stored one by one as samples
        data.add(zelt::test::HealthRecord{"HKQuantityTypeIdentifierBodyMass", std::string("2026-05-") + day + " 07:00:00 +0200",
                                          std::nullopt, "71.5", "kg"});
    }
    // Counted as a workout in the result line and not among its records.
    data.add(R"(<Workout workoutActivityType="HKWorkoutActivityTypeWalking" duration="30" durationUnit="min" )"
             R"(sourceName="Watch" startDate="2026-05-02 18:00:00 +0200" endDate="2026-05-02 18:30:00 +0200"/>)");
    for (const char* day : {"2026-05-01", "2026-05-03"}) {
        data.entries.push_back({"apple_health_export/electrocardiograms/ecg_" + std::string(day) + ".csv",
                                zelt::test::ecgCSV({"Recorded Date," + std::string(day) + " 10:00:00 +0200"}, {"1"})});
    }
    std::filesystem::create_directories(harness.root / "Health");
    data.write(harness.root / "Health/export.zip");
    AppModel& model = harness.startAndSettle();
    // Fills the tables so that the second import has something to replace. The wait asks for a
    // result as well as for the end, because "not importing" alone would also hold before the
    // import has begun.
    model.importHealth(harness.root / "Health/export.zip", false);
    ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth() && model.healthImportResult(); }));
    ASSERT_EQ(model.library()->db().scalar("SELECT COUNT(*) FROM health_ecg", {}), 2);

    ActivityScreen screen(model);
    screen.resize(1366, 768);
    screen.show();
    QMenu* menu = screen.findChild<QToolButton*>(QStringLiteral("importMenu"))->menu();
    // Gives null until the entry exists and is enabled, so it can be polled. The actions are read
    // again each time in case the menu has been filled anew.
    const auto reimport = [&]() -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Re-import Everything\u2026") && action->isEnabled()) return action;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return reimport() != nullptr; }));
    reimport()->trigger();
    // Looked up right after the trigger, so the confirmation must open without blocking; a nested
    // event loop would keep the test from reaching this line.
    auto* box = screen.findChild<QMessageBox*>(QStringLiteral("reimportConfirmation"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Re-import Everything"));
    QPushButton* confirm = nullptr;
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Re-import Everything")) confirm = button;
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    auto* status = screen.findChild<QLabel*>(QStringLiteral("importStatus"));
    // The numbers follow from the data: 1200 steps and 3 weights are 1203 records, the 3 weights
    // replace the 3 stored before, and five days of steps plus three of weights are 8 aggregates.
    // Both recordings were stored by the first import, so none is new. The text stops at the
    // bracket because the duration after it varies.
    const QString line = QStringLiteral(
        "Apple Health full import of export 20 May 2026, 08:00: 1\u202F203 records "
        "read, 3 samples stored in place of 3, 8 day\u00D7type aggregates updated, 1 workout, "
        "0 new ECGs, 2 already stored (");
    // Waits for the text itself, as the first import has already left a result in the model.
    ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth() && status->text().startsWith(line); }))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("s)"))) << status->text().toStdString();
    EXPECT_TRUE(status->isVisibleTo(&screen));
    // Still two: the recordings were neither cleared with the other tables nor stored twice.
    EXPECT_EQ(model.library()->db().scalar("SELECT COUNT(*) FROM health_ecg", {}), 2);
}

// During a first import the days come in before the types' names are stored: the pane is
// headed by the type's own name, never by its identifier.
TEST_F(ActivityScreenTest, ATypeWhoseNameIsNotStoredYetIsHeadedByItsName) {
    // Writes daily values and no health_types row, the state in which the name has to come from
    // somewhere other than the database.
    for (int d = 1; d <= 3; ++d) {
        db().run("INSERT INTO health_daily (date, type, value, count, unit) VALUES (?, ?, ?, 1, 'count')",
                 {"2026-11-0" + std::to_string(d), std::string(stepCount), 1000.0 * d});
    }
    // A running import keeps the onboarding away, so there is a pane to look at.
    model.healthImportStatus = std::string("Reading export.zip\u2026");
    ActivityScreen screen(model);
    screen.resize(1200, 800);
    screen.show();
    // The order matters: pane() is tested before it is used, and the labels below are collected
    // once, after the pane has its data.
    ASSERT_TRUE(waitUntil([&] { return screen.loaded() && screen.pane() && screen.pane()->loaded(); }));
    const auto labels = screen.pane()->findChildren<QLabel*>();
    const auto shown = [&](const QString& text) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QLabel* label) { return label->isVisibleTo(&screen) && label->text() == text; });
    };
    EXPECT_TRUE(shown(QStringLiteral("Steps")));
    // Hidden labels are searched too, so an identifier may not even wait on a page that is not
    // shown.
    EXPECT_FALSE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text().contains(QStringLiteral("Identifier"));
    }));
}

// An import that imported nothing says why where its progress was, once it has ended.
TEST_F(ActivityScreenTest, AnImportThatImportedNothingSaysWhy) {
    healthData();
    ActivityScreen screen(model);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.loaded(); }));
    auto* status = screen.findChild<QLabel*>(QStringLiteral("importStatus"));
    ASSERT_NE(status, nullptr);
    model.healthImportStatus = std::string("Reading export.zip\u2026");
    // The progress line follows the model at once; there is no load to wait for.
    EXPECT_EQ(status->text(), QStringLiteral("Reading export.zip\u2026"));
    model.healthImportResult = std::string("This export (2024-05-01) was already imported.");
    model.healthImportStatus = std::nullopt;
    // The result was set first and the status cleared after it, so the label goes straight from
    // progress to reason and is not left blank.
    EXPECT_EQ(status->text(), QStringLiteral("This export (2024-05-01) was already imported."));
    EXPECT_TRUE(status->isVisibleTo(&screen));
}

// Body mass is neither catalogued by healthData nor part of a group. The screen has to settle on
// step counts and also write that back to the defaults, or the dead key would return at the next
// start.
TEST_F(ActivityScreenTest, AStoredSelectionInNoGroupGoesBackToStepCountsAndTheListShowsTheGroups) {
    // Stored before the screen is built, like a choice left over from an earlier run.
    model.defaults().set(keys::healthMetric.name, "HKQuantityTypeIdentifierBodyMass");
    healthData();
    ActivityScreen screen(model);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.loaded(); }));
    EXPECT_EQ(screen.selected(), stepCount);
    EXPECT_EQ(textOf(model.defaults(), keys::healthMetric), stepCount);
    // The newest of the nine seeded days is the one reported as recent.
    EXPECT_EQ(screen.overview().recent.at(std::string(stepCount)).date, "2026-11-09");
    // Workouts are a fixed entry: they can be selected without a health_types row, and the pane
    // changes at once.
    screen.select("workouts");
    EXPECT_EQ(screen.pane()->type(), "workouts");
}

// Lets an outdated load finish last and checks that its result is thrown away. The ticket with
// type, bounds and revision is what tells a current result from a late one.
TEST_F(ActivityScreenTest, APaneShowsOnlyResultsOfItsCurrentPeriodTypeAndRevision) {
    healthData();
    setPeriod("1Y");
    HealthDetailPane pane(model, std::string(stepCount), keys::healthRange, true);
    // The pane hands out a less specific type. The cast is unchecked, so both template arguments
    // must match what the pane really creates.
    auto* load = static_cast<ScreenLoad<PaneData, PaneTicket>*>(pane.load());
    // The load started for the year finishes after the period became "All" and after the load
    // for "All"; then after a load of the next revision.
    std::atomic<int> loads{0};
    zelt::test::JobGate gate;
    // Built after healthData, so it carries the current revision. As text, "0000" and "9999"
    // enclose every date of the form 2026-11-09.
    const PaneTicket all{std::string(stepCount), {"0000", "9999"}, model.revision()};
    // The first call sees 0 and is held at the gate, then returns a result marked "held"; later
    // calls see 1 or more and read the database. The counter is atomic because the loader runs
    // while the test goes on.
    load->setLoader([&loads, &gate, all](const ReadContext& read) {
        if (loads++ > 0) return readPane(read.db, all, nullptr);
        gate.wait();
        PaneData held;
        held.ticket.type = "held";
        return held;
    });
    pane.show();
    // The period may change only once the first load is inside the loader. Otherwise the load for
    // "All" could be the first call, get held, and the pane would never finish.
    ASSERT_TRUE(waitUntil([&] { return loads == 1; })) << loads << " loads started";
    setPeriod("All");
    ASSERT_TRUE(waitUntil([&] { return pane.loaded(); }));
    gate.open();
    // The held job is released and drained before the checks, so a wrongly accepted result would
    // show up as the type "held".
    zelt::test::drainJobs();
    EXPECT_EQ(pane.data().ticket.type, std::string(stepCount));
    ASSERT_EQ(pane.data().daily.size(), 1u);
    EXPECT_EQ(pane.data().daily[0].points.size(), 9u);
    EXPECT_EQ(pane.data().ticket.bounds, (PeriodBounds{"0000", "9999"}));
}

// The comparison has a load of its own beside the pane's. Heart rate has no daily values here, so
// the nine points can come from the compared steps alone.
TEST_F(ActivityScreenTest, AComparisonResultForAnEarlierChoiceIsDropped) {
    healthData();
    HealthDetailPane pane(model, "HKQuantityTypeIdentifierHeartRate", keys::healthRange, true);
    pane.show();
    ASSERT_TRUE(waitUntil([&] { return pane.loaded(); }));
    pane.setCompareType(std::string(stepCount));
    ASSERT_TRUE(waitUntil([&] { return !pane.compareSeries().empty(); }));
    EXPECT_EQ(pane.compareSeries()[0].points.size(), 9u);

    // Stopping before a late result lands: the result is dropped, the card stays away.
    auto* compare = static_cast<ScreenLoadBase*>(pane.compareLoad());
    // Clearing the choice has to empty the series at once. It is checked again when the load is
    // idle, since a late result could have filled it in between.
    pane.setCompareType(std::nullopt);
    EXPECT_TRUE(pane.compareSeries().empty());
    ASSERT_TRUE(waitUntil([&] { return !compare->isLoading(); }));
    EXPECT_TRUE(pane.compareSeries().empty());
    // Comparing the shown type with itself is undone by the next load.
    pane.setCompareType(std::string("HKQuantityTypeIdentifierHeartRate"));
    // The reload starts the load that finds the comparison equal to the shown type and clears it.
    model.reload();
    ASSERT_TRUE(waitUntil([&] { return !pane.compareType(); }));
}

// Covers a request made before the list is loaded and one made after it. Both recordings are from
// 19 May, at 07:36 and 18:10, so the title tells which one was chosen.
TEST_F(ActivityScreenTest, APendingEcgRequestOpensTheNewestMatchOrIsDroppedOnceTheListHasLoaded) {
    db().run("INSERT INTO health_ecg (file, recorded_at, classification, path) VALUES "
             "('a.csv', '2026-05-19T07:36:00+02:00', 'Sinus Rhythm', 'nowhere/a.csv'), "
             "('b.csv', '2026-05-19T18:10:00+02:00', 'Inconclusive', 'nowhere/b.csv')",
             {});
    model.reload();
    model.pendingECGDate = std::string("2027-01-01");
    // Declared first and given as the parent, the window owns the pane and deletes it at the end
    // of the test.
    QWidget window;
    auto* pane = new HealthDetailPane(model, "ecg", keys::healthRange, true, &window);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return pane->loaded(); }));
    EXPECT_FALSE(model.pendingECGDate()) << "a request that matches nothing is answered, not kept";
    EXPECT_EQ(pane->ecgSheet(), nullptr);

    // The list is loaded by now, so the request is answered within the assignment and the sheet is
    // there without a wait.
    model.pendingECGDate = std::string("2026-05-19");
    ASSERT_NE(pane->ecgSheet(), nullptr);
    EXPECT_FALSE(model.pendingECGDate());
    EXPECT_EQ(pane->ecgSheet()->windowTitle(), "ECG \u2014 Inconclusive");
    pane->ecgSheet()->close();
}

// Opened from its row, the recording's sheet writes its time as the list and every screen do,
// not as it is stored.
TEST_F(ActivityScreenTest, TheEcgSheetWritesTheRecordingsTimeAsTheScreensDo) {
    // Only this file gives the sampling rate; the row inserted below has none. Its path column
    // must name the same file.
    harness.put("Health/ecg_2026-11-10.csv",
                zelt::test::ecgCSV({"Recorded Date,2026-11-10 10:00:00 +0100", "Sample Rate,512 hertz"}, {"1", "2"}));
    db().run("INSERT INTO health_ecg (file, recorded_at, classification, device, path) VALUES "
             "('ecg_2026-11-10.csv', '2026-11-10T10:00:00+01:00', 'Sinus Rhythm', 'Watch7,2', "
             "'Health/ecg_2026-11-10.csv')",
             {});
    model.reload();
    QWidget window;
    auto* pane = new HealthDetailPane(model, "ecg", keys::healthRange, true, &window);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return pane->loaded(); }));
    QPushButton* row = nullptr;
    // The row is found by its accessible name, which also pins down how the list writes the date.
    for (QPushButton* button : pane->findChildren<QPushButton*>())
        if (button->accessibleName() == QStringLiteral("ECG from 10 Nov 2026, Sinus Rhythm")) row = button;
    ASSERT_NE(row, nullptr);
    row->click();
    ASSERT_NE(pane->ecgSheet(), nullptr);
    // The 512 Hz have to be read from the recording's file, so the full subtitle may appear later
    // than the sheet and is polled for.
    const QString subtitle = QStringLiteral("10 Nov 2026, 10:00 \u00B7 Watch7,2 \u00B7 512 Hz \u00B7 Lead I");
    const auto shows = [&] {
        const auto labels = pane->ecgSheet()->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == subtitle; });
    };
    EXPECT_TRUE(waitUntil(shows));
    pane->ecgSheet()->close();
}

// Narrow and wide tables differ in their columns, so a new width class must rebuild both headers
// and cells. The pane gets its one workout directly and reads nothing from the database.
TEST_F(ActivityScreenTest, TheWorkoutsTableRebuildsItsColumnsAsItsWidthClassChanges) {
    std::vector<Workout> workouts{{0, "2026-11-19T07:00:00+01:00", "Running", 30, 5, 300, 140, 170, "Watch"}};
    InMemoryUserDefaults defaults;
    WorkoutsPane pane(workouts, TimeRange::all, {defaults, model.clock().now()});
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitUntil([&] { return pane.table()->width() > 0; }));
    // The class goes by the table's width, so the space around the table is added to the target.
    // With a table 40 narrower than its pane, the pane becomes 690 and the table 650.
    pane.resize(650 + (pane.width() - pane.table()->width()), 600);
    ASSERT_TRUE(waitUntil([&] { return pane.shownWidthClass() == 1; }));
    EXPECT_EQ(pane.table()->columnCount(), 6);
    // The surrounding space is measured again, as it may have changed with the first resize.
    pane.resize(830 + (pane.width() - pane.table()->width()), 600);
    ASSERT_TRUE(waitUntil([&] { return pane.shownWidthClass() == 3; }));
    EXPECT_EQ(pane.table()->columnCount(), 7);
    // In the widest layout tested, average and maximum share one column, so 140 and 170 end up in
    // a single cell.
    EXPECT_EQ(pane.table()->horizontalHeaderItem(5)->text(), "Heart rate (avg \u00B7 max)");
    EXPECT_EQ(pane.table()->item(0, 5)->text(), "140 \u00B7 170 bpm");
}

}  // namespace
}  // namespace zeltara::activity

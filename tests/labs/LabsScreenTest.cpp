/*
 * Drives a real LabsScreen over a test model and checks what the user would see: selection,
 * widths, drawn texts, detail panes, charts and tooltips. Each test puts its rows into the model,
 * builds a screen on it and shows it; many then change the model or the screen and look again. The
 * selected metric lives in the model, so the screen and the tests both read it there. Measurements
 * load in the background, so checks on loaded data wait with waitUntil() first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QThreadPool>
#include <QToolTip>

#include <atomic>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Health/HealthDetailPane.hpp"
#include "Zeltara/Labs/AnalytePainter.hpp"
#include "Zeltara/Labs/LabsDetailPane.hpp"
#include "Zeltara/Labs/LabsScreen.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "tests/labs/LabsSamples.hpp"
#include "tests/support/DrawnTexts.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/JobGate.hpp"

namespace zeltara::labs::test {
namespace {

using zeltara::test::Harness;
using zeltara::test::waitUntil;
using zeltara::test::spin;

// The model reference is initialised from harness, and members are initialised in the order they
// are declared, so harness has to stay first.
struct LabsScreenTest : ::testing::Test {
    Harness harness;
    AppModel& model = harness.startAndSettle();

    // Replaces the model's rows directly, so a test decides the list without any documents behind
    // it. The tests call it before they build the screen, which then finds the rows on
    // construction.
    void rows(std::vector<Analyte> analytes) { model.analytes = std::move(analytes); }
};

TEST_F(LabsScreenTest, SelectsHbA1cAndShowsItsPane) {
    rows({analyte("ALT"), analyte("HbA1c"), analyte("Urine protein")});
    LabsScreen screen(model);
    screen.resize(1200, 800);
    screen.show();
    // Nothing in the test selected a metric: the screen did, and it took HbA1c although ALT comes
    // first in the list.
    EXPECT_EQ(model.selectedMetric(), "HbA1c");
    // The pane becomes the current detail only once the measurement has loaded. The assertion also
    // ends the test before a null data() could be dereferenced below.
    ASSERT_TRUE(waitUntil([&] { return screen.currentDetail() == screen.pane(); }));
    EXPECT_EQ(screen.pane()->data()->name, "HbA1c");
    // Urine and Other start folded.
    EXPECT_TRUE(screen.list()->isFolded("Urine"));
}

// The list column takes a share of a wider window, so that long names and values are not cut
// on a large screen, and keeps its minimum on a small one.
TEST_F(LabsScreenTest, TheListGrowsWithTheWindow) {
    rows({analyte("ALT"), analyte("HbA1c")});
    LabsScreen screen(model);
    screen.resize(1366, 720);
    screen.show();
    // Layout work goes through the event loop, so the width is read only after the pending events
    // have run, here and after the second resize.
    QApplication::processEvents();
    const int small = screen.list()->width();
    EXPECT_GE(small, 250);
    screen.resize(2560, 1400);
    QApplication::processEvents();
    // The window grows by 1194 pixels, from 1366 to 2560, and more than 150 of them have to go to
    // the list.
    EXPECT_GT(screen.list()->width(), small + 150);
}

// On a wide screen the rows have room for every latest value: none is cut, whatever fraction
// of a pixel its text is wide.
TEST_F(LabsScreenTest, AWideRowShowsItsLatestValueWhole) {
    const std::vector<std::string> values{"89 mL/min/1.73 m\u00B2", "4.91 \u00D710\u00B9\u00B2/L", "1.26 mmol/L",
                                          "236 \u00D710\u2079/L", "5.9 % DCCT", "70.29 bpm", "25.8 kg/m\u00B2"};
    std::vector<Analyte> list;
    for (std::size_t i = 0; i < values.size(); ++i) {
        list.push_back(analyte("Result " + std::to_string(i)));
        // Sets the category by hand instead of leaving it to the name, so all seven rows share one
        // section that starts open. A folded section would not draw its values.
        list.back().category = LabCategory::kidney;
        list.back().latestText = values[i];
    }
    rows(list);
    LabsScreen screen(model);
    screen.resize(2560, 1400);
    screen.show();
    QApplication::processEvents();
    QWidget* viewport = screen.list()->viewport();
    // A paint device that collects the strings painted on it, so the test reads what the list
    // really draws and not what the model holds.
    zelt::test::DrawnTexts drawn(viewport->size());
    viewport->render(&drawn);
    // Joining without a separator lets a value match even when it is painted in several pieces.
    // U+2026 is the ellipsis that marks a cut text.
    const QString shown = drawn.joined(QString());
    EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
    for (const std::string& value : values) EXPECT_TRUE(shown.contains(QString::fromStdString(value))) << value;
}

// In a window 1366 wide (the screen has what the sidebar leaves) a row's name and its line of
// results are not cut, whatever its value and marks take.
TEST_F(LabsScreenTest, AtTheSmallestWindowARowsNameAndResultsLineAreWhole) {
    // The three rows differ in what competes with the name for width: eGFR has a flag and a long
    // value, the other two have hasHealth set and higher counts. All three have three spark
    // values, enough for a sparkline.
    Analyte egfr = analyte("eGFR", 12, 12, "low");
    egfr.category = LabCategory::kidney;
    egfr.latestText = "89 mL/min/1.73 m\u00B2";
    egfr.last = "2026-11-09";
    egfr.spark = {80, 85, 89};
    Analyte heart = analyte("Heart rate", 977, 977);
    heart.category = LabCategory::vitals;
    heart.latestText = "70 bpm";
    heart.last = "2026-11-19";
    heart.hasHealth = true;
    heart.spark = {70, 72, 70};
    Analyte diastolic = analyte("Blood pressure diastolic", 351, 351);
    diastolic.category = LabCategory::vitals;
    diastolic.latestText = "80 mmHg";
    diastolic.last = "2026-11-18";
    diastolic.hasHealth = true;
    diastolic.spark = {84, 82, 80};
    rows({egfr, heart, diastolic});
    LabsScreen screen(model);
    // 1366 less 210 for the sidebar leaves the screen 1156 pixels.
    screen.resize(1366 - 210, 720);
    screen.show();
    QApplication::processEvents();
    QWidget* viewport = screen.list()->viewport();
    zelt::test::DrawnTexts drawn(viewport->size());
    viewport->render(&drawn);
    const QString shown = drawn.joined();
    for (const char* whole : {"eGFR", "12 results \u00B7 9 Nov 2026", "89 mL/min/1.73 m\u00B2", "Heart rate",
                              "977 results \u00B7 19 Nov 2026", "Blood pressure diastolic", "351 results \u00B7 18 Nov 2026"}) {
        // Split at the bars, each expected text has to be a painted string of its own and not just
        // a part of a longer one.
        EXPECT_TRUE(shown.split(u'|').contains(QString::fromUtf8(whole))) << whole << " in " << shown.toStdString();
    }
    EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

TEST_F(LabsScreenTest, AGlucoseWordingFromElsewhereOpensTheFamilyFiltered) {
    rows({analyte("Glucose"), analyte("HbA1c")});
    LabsScreen screen(model);
    screen.show();
    // The redirect happens within the assignment: the next lines see the family name and the meal
    // filter without waiting for a load.
    model.selectedMetric = "Glucose (fasting)";
    EXPECT_EQ(model.selectedMetric(), "Glucose");
    EXPECT_EQ(screen.pane()->meals(), std::set<MealTime>{MealTime::fasting});
    ASSERT_TRUE(waitUntil([&] { return screen.pane()->data() && screen.pane()->data()->name == "Glucose"; }));
    // Checked again once the data is there, because the arrival of a load must not clear the
    // filter that the redirect set.
    EXPECT_EQ(screen.pane()->meals(), std::set<MealTime>{MealTime::fasting});
    // Another selection empties the meal filter.
    model.selectedMetric = "HbA1c";
    EXPECT_TRUE(screen.pane()->meals().empty());
}

TEST_F(LabsScreenTest, AppleHealthRecordRowsShowTheHealthDetailOfTheirRecordAndLoadNoMeasurement) {
    // The day of recorded_at is the day given to pendingECGDate below, so the request has a
    // recording to open.
    model.library()->db().run("INSERT INTO health_ecg (file, recorded_at, classification, path) VALUES "
                              "('a.csv', '2026-05-19T07:36:00+02:00', 'Sinus Rhythm', 'nowhere/a.csv')",
                              {});
    model.reload();
    harness.settle();
    // Set only after the reload has settled, so that its results cannot land on top of these rows.
    rows({analyte("ECG recordings", 0, 1, std::nullopt, "ecg"), analyte("HbA1c"),
          analyte("Heart notifications", 0, 2, std::nullopt, "events")});
    // As a timeline row of a recording asks for it.
    model.pendingECGDate = std::string("2026-05-19");
    // Selection and pending date are both in place before the screen exists, so it has to pick
    // them up on construction and not only react to later changes.
    model.selectedMetric = "ECG recordings";
    LabsScreen screen(model);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_NE(screen.recordPane(), nullptr);
    auto* ecg = screen.recordPane();
    EXPECT_EQ(screen.currentDetail(), ecg);
    EXPECT_EQ(ecg->type(), "ecg");
    EXPECT_EQ(ecg->period(), TimeRange(TimeRange::all)) << "Labs & Vitals keeps its own period, all time at first";
    ASSERT_TRUE(waitUntil([&] { return ecg->loaded(); }));
    EXPECT_EQ(ecg->data().ecgs.size(), 1u);
    ASSERT_NE(ecg->ecgSheet(), nullptr) << "the pending recording opens in the embedded list";
    // Opening the recording uses the request up; left in place, it could open the same sheet again
    // later.
    EXPECT_FALSE(model.pendingECGDate());
    ecg->ecgSheet()->close();
    // A record row has no measurement to load, so the pane has to stay without data. Waiting until
    // nothing is loading rules out a load that is merely slow.
    ASSERT_TRUE(waitUntil([&] { return !screen.load()->isLoading(); }));
    EXPECT_EQ(screen.pane()->data(), nullptr);

    model.selectedMetric = "Heart notifications";
    // The pane is fetched again instead of going through ecg, which the test no longer relies on
    // once another record is selected.
    ASSERT_NE(screen.recordPane(), nullptr);
    EXPECT_EQ(screen.recordPane()->type(), "events");
    EXPECT_EQ(screen.currentDetail(), screen.recordPane());

    model.selectedMetric = "HbA1c";
    ASSERT_TRUE(waitUntil([&] { return screen.currentDetail() == screen.pane(); }));
}

TEST_F(LabsScreenTest, ALoadForAnOlderRevisionIsDropped) {
    rows({analyte("HbA1c"), analyte("Weight")});
    model.selectedMetric = "HbA1c";
    LabsScreen screen(model);
    // The cast reaches setLoader(). It is unchecked, so the template arguments have to be exactly
    // those with which the screen creates its load.
    auto* load = static_cast<ScreenLoad<LabsScreen::Loaded, LoadKey>*>(screen.load());
    // The first load finishes only after the library changed; the load for the new revision
    // finishes first.
    std::atomic<int> loads{0};
    // The loader refers to loads and gate, and both are destroyed before screen. Opening the gate
    // and draining the jobs at the end lets the blocked loader finish while they still exist.
    zelt::test::JobGate gate;
    load->setLoader([&loads, &gate](const ReadContext&) {
        auto data = std::make_shared<MetricData>();
        // Only the first call sees 0, so only that load is named "old" and blocks at the gate. The
        // second one runs while the first still waits, hence the atomic counter.
        data->name = loads++ == 0 ? "old" : "HbA1c";
        if (data->name == "old") gate.wait();
        return LabsScreen::Loaded{data, nullptr};
    });
    screen.show();
    // The first load has to be running before the revision changes; otherwise no result for the
    // older revision would exist to be dropped.
    ASSERT_TRUE(waitUntil([&] { return loads == 1; }));
    model.revision = model.revision() + 1;
    // The first load is still blocked, so data showing up here can only come from the second one.
    ASSERT_TRUE(waitUntil([&] { return screen.pane()->data() != nullptr; }));
    gate.open();
    // Gives the late result the chance to arrive; without this the last check could pass before
    // the old data had been delivered at all.
    zelt::test::drainJobs();
    EXPECT_EQ(screen.pane()->data()->name, "HbA1c");
}

TEST_F(LabsScreenTest, ChartsAreUpdatedInPlace) {
    rows({analyte("Glucose"), analyte("Weight")});
    model.selectedMetric = "Glucose";
    LabsScreen screen(model);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.pane()->data() != nullptr; }));
    // The addresses are kept to prove further down that the same chart objects are still in use
    // after every setting has changed.
    TrendChart* main = screen.pane()->mainChart();
    TrendChart* second = screen.pane()->comparisonChart();
    screen.pane()->setMeals({MealTime::fasting});
    model.defaults().set("range.labs", "1Y");
    model.defaults().set("labs.smoothing", "Weekly average");
    model.compareMetric = "Weight";
    // Of the four changes only the comparison is part of the load key, so its data is what the
    // test waits for before it looks at the charts.
    ASSERT_TRUE(waitUntil([&] { return screen.pane()->shown().comparison.has_value(); }));
    EXPECT_EQ(screen.pane()->mainChart(), main);
    EXPECT_EQ(screen.pane()->comparisonChart(), second);
    EXPECT_EQ(screen.pane()->shown().main.range, TimeRange::y1);
    EXPECT_EQ(screen.pane()->shown().main.smoothing, Smoothing::weekly);
}

TEST_F(LabsScreenTest, SearchWithoutMatchesKeepsTheDetail) {
    rows({analyte("HbA1c"), analyte("LDL cholesterol")});
    LabsScreen screen(model);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.currentDetail() == screen.pane(); }));
    screen.setFilter("zzz");
    // The empty state belongs to the list alone and quotes the search; the detail beside it goes
    // on showing the selected measurement.
    EXPECT_EQ(screen.list()->emptyStateView()->title(), QStringLiteral("No Results for \u201Czzz\u201D"));
    EXPECT_EQ(screen.currentDetail(), screen.pane());
    // The search unfolds every category; clearing it folds the collapsed ones again.
    screen.setFilter("");
    // The flagged filter unfolds sections too. Passing through it must leave the collapsed set
    // itself untouched, so "Other" is still in it afterwards.
    screen.setListFilter("flagged");
    screen.setListFilter("all");
    EXPECT_TRUE(screen.collapsed().contains("Other"));
}

TEST_F(LabsScreenTest, AHeadersFlagBadgeTellsHowManyRowsAreFlagged) {
    // Kept in a variable because the probe painter below has to be given the same rows as the
    // model.
    const std::vector<Analyte> liver{analyte("ALT", 2, 2, "high"), analyte("AST", 2, 2, "low"), analyte("GGT")};
    rows(liver);
    LabsScreen screen(model);
    screen.resize(1200, 800);
    screen.show();
    QApplication::processEvents();
    SectionedList* list = screen.list();
    ASSERT_EQ(list->layout().sections().size(), 1u);
    const QRect header = list->entryRect(*list->layout().headerEntry(0));
    // Where the list's painter draws the badge for these rows.
    AnalytePainter probe;
    // This second painter gets the same sections as the list's own and the real header width, so
    // the badge rectangle it works out is where the list draws its badge.
    probe.setSections(sections(visibleRows(liver, "", "all"), {}, "", "all"));
    const QRect badge = probe.flagBadgeRect(list->layout().sections()[0], header.width());
    ASSERT_FALSE(badge.isEmpty());
    // Sends the help event straight to the viewport, as if the mouse had rested at that point, and
    // returns the tooltip then showing. QToolTip::text() is empty when none is visible.
    auto helpAt = [&](QPoint point) {
        QHelpEvent help(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::text();
    };
    // The title has no help; the badge names the flagged rows ("low" counts as well as "high").
    EXPECT_EQ(helpAt(header.topLeft() + QPoint(60, header.height() / 2)), QString());
    // The badge rectangle counts from the header's own corner, so that corner is added to get a
    // point in the viewport.
    EXPECT_EQ(helpAt(header.topLeft() + badge.center()), plainToolTip(QStringLiteral("2 flagged in the latest document")));
}

}  // namespace
}  // namespace zeltara::labs::test

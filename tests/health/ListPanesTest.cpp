/*
 * Checks the rules that turn stored workouts, ECG recordings and heart events into filtered lists,
 * cell texts, chart series and axis ticks. Most tests call these functions directly with values
 * built in memory, either through a small workout builder or as tables of cases with the expected
 * results beside the inputs. The last test instead fills a fixture database, reads two panes from
 * it and passes the loaded rows to the text and filter functions. Dates stay ISO texts throughout,
 * so period limits work by text order.
 */
#include <gtest/gtest.h>

#include "Zeltara/Health/EcgRules.hpp"
#include "Zeltara/Health/HeartEvents.hpp"
#include "Zeltara/Health/PaneLoad.hpp"
#include "tests/health/HealthFixture.hpp"

namespace zeltara::activity {
namespace {

// The zero defaults for heart rate stand for a missing value, and the tests below expect a dash or
// no series for them. Fields not set here keep the defaults of Workout, which is why the energy
// cell later shows a dash.
Workout workout(std::string start, double avg = 0, double max = 0, double km = 0, double minutes = 30) {
    Workout w;
    w.start = std::move(start);
    w.activity = "Running";
    w.avgHR = avg;
    w.maxHR = max;
    w.km = km;
    w.minutes = minutes;
    return w;
}

TEST(Workouts, ThePeriodFilterComparesStartTextsAndKeepsUndatedOnesOnlyForAllTime) {
    const std::vector<Workout> all{workout("2026-11-19T07:00:00+01:00"), workout("2026-10-31T23:30:00+01:00"),
                                   workout("")};
    // An empty start sorts before "0000", so a plain lower-limit comparison would drop it. The
    // full range "0000" to "9999" has to let undated workouts through by a rule of its own.
    EXPECT_EQ(keptWorkouts(all, {"0000", "9999"}, {}).size(), 3u);
    EXPECT_EQ(keptWorkouts(all, {"0000", "9999"}, {}).back().start, "");
    // The suffix T99 makes the upper limit include the whole last day: "2026-10-31T23:30" sorts
    // below "2026-10-31T99" because 2 comes before 9, while a bare "2026-10-31" would sort below
    // that workout and exclude it.
    const auto custom = keptWorkouts(all, {"2026-10-01", "2026-10-31T99"}, {});
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].start, "2026-10-31T23:30:00+01:00");
    EXPECT_TRUE(keptWorkouts(all, {"2026-11-20", "9999"}, {}).empty());

    // With a real lower limit the undated workout is gone, so the oldest dated one comes first in
    // ascending order.
    const auto byDateUp = keptWorkouts(all, {"2026-01-01", "9999"}, {WorkoutColumn::date, true});
    EXPECT_EQ(byDateUp.front().start, "2026-10-31T23:30:00+01:00");
}

TEST(Workouts, WidthClassesChooseTheColumns) {
    struct Case {
        double width;
        int widthClass;
        std::size_t columns;
        std::string heartTitle;
    };
    // Classes 1 and 2 both have six columns and differ in the heart rate title, so the count alone
    // would not tell them apart.
    for (const Case& c : std::vector<Case>{{619, 0, 5, "Heart rate"},
                                           {650, 1, 6, "Heart rate"},
                                           {700, 2, 6, "Heart rate (avg \u00B7 max)"},
                                           {830, 3, 7, "Heart rate (avg \u00B7 max)"}}) {
        EXPECT_EQ(widthClass(c.width), c.widthClass) << c.width;
        const auto columns = workoutColumns(c.widthClass);
        EXPECT_EQ(columns.size(), c.columns) << c.width;
        const auto heart = std::find_if(columns.begin(), columns.end(),
                                        [](const ColumnSpec& s) { return s.column == WorkoutColumn::heartRate; });
        EXPECT_EQ(heart->title, c.heartTitle);
    }
    EXPECT_EQ(workoutColumns(3).back().title, "Source");
}

TEST(Workouts, CellsShowMissingValuesAsDashesAndTheMaximumOnlyBesideAnAverage) {
    // An average of 0 hides the maximum of 160 in the cell, yet the series further down still
    // plots it. A distance of 0.04 km counts as present and rounds to 0.0 km.
    const Workout onlyMax = workout("2026-05-19T07:36:00+02:00", 0, 160, 0.04);
    EXPECT_EQ(cellText(onlyMax, WorkoutColumn::heartRate, 3), "\u2014");
    EXPECT_EQ(heartRateAccessibility(onlyMax), "no heart rate");
    EXPECT_EQ(cellText(onlyMax, WorkoutColumn::distance, 3), "0.0 km");
    EXPECT_EQ(cellText(onlyMax, WorkoutColumn::energy, 3), "\u2014");
    EXPECT_EQ(cellText(onlyMax, WorkoutColumn::date, 3), "19 May 2026  07:36");
    // Heart rate and minutes are cut, not rounded: 142.9 gives 142 and 45.9 gives 45.
    const Workout both = workout("2026-05-19", 142.9, 171, 5.26, 45.9);
    EXPECT_EQ(cellText(both, WorkoutColumn::heartRate, 0), "142 \u00B7 171");
    EXPECT_EQ(cellText(both, WorkoutColumn::heartRate, 1), "142 \u00B7 171 bpm");
    EXPECT_EQ(cellText(both, WorkoutColumn::duration, 1), "45 min");
    EXPECT_EQ(heartRateAccessibility(both), "average 142, maximum 171 beats per minute");

    // Only maxima: one series, the highest, in the second colour.
    const auto series = workoutHeartSeries({onlyMax, workout("")});
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].name, "Highest heart rate");
    EXPECT_EQ(series[0].points.size(), 1u);
    EXPECT_EQ(series[0].points[0].source, "Running \u00B7 30 min \u00B7 0.0 km");
    EXPECT_EQ(series[0].points[0].time, "07:36");
    EXPECT_EQ(workoutHeartSeries({both}).size(), 2u);
    EXPECT_TRUE(workoutHeartSeries({workout("2026-05-19")}).empty());
}

TEST(EcgRules, WindowsAreTenSecondsAndALongRecordingGetsASlider) {
    struct Case {
        std::size_t samples;
        double rate;
        std::size_t count;
        std::string lastLabel;
        bool slider;
    };
    // Windows are counted by rounding up: 12,800 samples at 512 Hz last 25 s and need three, the
    // last one cut short at 25. An empty recording still gets one window. The slider appears
    // between 60 and 61 windows. A rate of 0 is treated as 512, since 1,024 samples then give 2 s.
    for (const Case& c : std::vector<Case>{{15'360, 512, 3, "20\u201330 s", false},
                                           {3'840, 512, 1, "0\u20137 s", false},
                                           {0, 512, 1, "0\u20130 s", false},
                                           {12'800, 512, 3, "20\u201325 s", false},
                                           {512 * 600, 512, 60, "590\u2013600 s", false},
                                           {512 * 601, 512, 61, "600\u2013601 s", true},
                                           // 64 MB of samples: hundreds of thousands of windows.
                                           {8'000'000, 512, 1563, "15620\u201315625 s", true},
                                           {1024, 0, 1, "0\u20132 s", false}}) {
        const EcgWindows windows = ecgWindows(c.samples, c.rate);
        EXPECT_EQ(windows.count, c.count) << c.samples;
        EXPECT_EQ(windows.slider, c.slider) << c.samples;
        // The label takes a window's start in seconds, so the last index is multiplied by ten.
        EXPECT_EQ(windowLabel(windows, static_cast<long long>(windows.count - 1) * 10), c.lastLabel) << c.samples;
    }
}

TEST(EcgRules, AWindowDrawsEverySecondSampleInSecondsAndMillivolts) {
    std::vector<double> samples(15'360);
    // Each sample holds its own index, so a point's value reveals which sample it came from. The
    // window at 20 s begins at 20 * 512 = 10,240, which becomes 10.24 after division by 1,000.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>(i);
    const auto last = windowPoints(samples, 512, 20);
    // Ten seconds hold 5,120 samples, and taking every second one leaves 2,560; the last is
    // therefore index 15,358, not 15,359.
    ASSERT_EQ(last.size(), 2'560u);
    EXPECT_EQ(last.front(), (WavePoint{20, 10.24}));
    EXPECT_DOUBLE_EQ(last.back().seconds, 15'358.0 / 512);
    EXPECT_TRUE(windowPoints(samples, 512, 30).empty());
    EXPECT_EQ(windowPoints(samples, 512, 0).size(), 2'560u);
}

TEST(EcgRules, NiceTicksCoverTheRangeInOneTwoFiveSteps) {
    struct Case {
        double low, high;
        int target;
        double lower, upper, step;
    };
    // The step goes up to the next 1, 2 or 5 value: -3.1 to 7.9 spans 11, a fifth of that is 2.2,
    // and the step becomes 5, with limits widened to its multiples -5 and 10. Equal ends are first
    // spread by 0.5 each way, so 0.1 gives -0.4 to 0.6.
    for (const Case& c : std::vector<Case>{{-0.43, 1.27, 4, -0.5, 1.5, 0.5},
                                           {20, 30, 10, 20, 30, 1},
                                           {0.1, 0.1, 5, -0.4, 0.6, 0.2},
                                           {-3.1, 7.9, 5, -5, 10, 5}}) {
        const AxisTicks ticks = niceTicks(c.low, c.high, c.target);
        EXPECT_DOUBLE_EQ(ticks.lower, c.lower) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(ticks.upper, c.upper) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(ticks.step, c.step) << c.low << " " << c.high;
        EXPECT_LE(ticks.values.front(), c.low);
        EXPECT_GE(ticks.values.back(), c.high);
    }
}

TEST(ListPanes, RowsLoadNewestFirstAndEventsNeedACatalogueRow) {
    test::HealthFixture f;
    f.db.run("INSERT INTO health_ecg (file, recorded_at, classification, device) VALUES "
             "('a.csv', '2026-05-19T07:36:00+02:00', 'Sinus Rhythm', 'Watch'), "
             "('b.csv', '2026-05-19T18:10:00+02:00', NULL, NULL), ('c.csv', '2026-05-18', 'Inconclusive', 'Watch')",
             {});
    // The high heart rate type gets a catalogue entry and the low one does not, so the third
    // sample below must be absent from the pane.
    f.type("HKCategoryTypeIdentifierHighHeartRateEvent", "High heart rate event", "category", std::nullopt, "");
    f.sample("HKCategoryTypeIdentifierHighHeartRateEvent", "2026-05-19T23:59:00+02:00", std::nullopt, "");
    f.sample("HKCategoryTypeIdentifierHighHeartRateEvent", "2026-05-20T10:00:00+02:00", 142.7, "");
    f.sample("HKCategoryTypeIdentifierLowHeartRateEvent", "2026-05-21T10:00:00+02:00", std::nullopt, "");

    const PaneData ecg = readPane(f.db, {"ecg", {}, 1}, nullptr);
    ASSERT_EQ(ecg.ecgs.size(), 3u);
    // Two recordings share this day; the match is the first in the list, which is the 18:10 one as
    // rows run newest first.
    EXPECT_EQ(pendingMatch(ecg.ecgs, "2026-05-19"), 0u);
    EXPECT_EQ(pendingMatch(ecg.ecgs, "2026-05-18"), 2u);
    EXPECT_FALSE(pendingMatch(ecg.ecgs, "2026-06"));
    // This recording has a NULL classification, so the title falls back to a general word.
    EXPECT_EQ(sheetTitle(ecg.ecgs[0]), "ECG \u2014 recording");
    EXPECT_EQ(sheetSubtitle(ecg.ecgs[1], 512), "19 May 2026, 07:36 \u00B7 Watch \u00B7 512 Hz \u00B7 Lead I");
    EXPECT_EQ(recordingAccessibility(ecg.ecgs[2]), "ECG from 18 May 2026, Inconclusive");
    // A date without a time part gives an empty clock text.
    EXPECT_EQ(clockText(ecg.ecgs[2].string("recorded_at").value_or("")), "");
    EXPECT_TRUE(ecg.daily.empty());

    const PaneData events = readPane(f.db, {"events", {}, 1}, nullptr);
    ASSERT_EQ(events.events.size(), 2u);
    // The newer event comes first, its 142.7 cut to 142; the other has no value and gives an empty
    // text.
    EXPECT_EQ(eventValueText(events.events[0]), "142 bpm");
    EXPECT_EQ(eventValueText(events.events[1]), "");
    const auto custom = keptEvents(events.events, {"2026-05-01", "2026-05-19T99"});
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].string("start_at"), "2026-05-19T23:59:00+02:00");
    // A default period sets no limits, so both events stay.
    EXPECT_EQ(keptEvents(events.events, {}).size(), 2u);
    EXPECT_EQ(countHeader(1, 2, "the last year"), "1 of 2, the last year");
}

}  // namespace
}  // namespace zeltara::activity

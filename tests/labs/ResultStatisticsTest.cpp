/*
 * Checks the statistic tiles of a measurement: which ones appear, their values, captions, units
 * and rounding, and when a value counts as within the target. The helpers build the readings and
 * the charted points of the period separately, and statTiles() takes both, so a test has to keep
 * the two in step. The last test goes through detailModel() instead, which picks the points for
 * the chosen period itself and hands back the tiles together with the chart's hint.
 */
#include <gtest/gtest.h>

#include "ZeltCore/library/UnitKey.hpp"
#include "Zeltara/Labs/DetailModel.hpp"
#include "Zeltara/Labs/ResultStatistics.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "tests/measurements/TestRows.hpp"

namespace zeltara::labs::test {
namespace {

using zeltara::test::real;
using zeltara::test::row;
using zeltara::test::text;

// A measurement whose readings are the rows, newest first, charted in `unit`.
MetricData measurement(std::string name, std::vector<zelt::MeasurementRow> rows, std::string unit = "mmol/L") {
    MetricData data;
    data.name = std::move(name);
    // The family setting follows from the name, so a test gets the glucose family only by calling
    // its measurement "Glucose".
    data.isFamily = data.name == "Glucose";
    for (auto& r : rows) data.groups.push_back({std::move(r)});
    data.unit = unit;
    // Derived from the same string as the unit, so the two cannot disagree.
    data.unitKey = zelt::UnitKey::of(unit);
    return data;
}

zelt::MeasurementRow reading(std::string date, double value, std::string name = "Glucose (fasting)",
                             std::optional<std::string> range = std::nullopt, std::string flag = "",
                             std::string unit = "mmol/L") {
    zelt::MeasurementRow r = row({{"date", text(date)}, {"name", text(std::move(name))}, {"value", real(value)},
                                  {"unit", text(unit)}, {"source", text("document")}, {"detail", text("Lab report")}});
    r.refRange = std::move(range);
    // The original unit and value repeat the charted ones, so a reading counts as unconverted
    // until a test overwrites them.
    r.unitOriginal = unit;
    r.valueOriginal = value;
    // An empty text leaves the flag unset and does not store an empty flag.
    if (!flag.empty()) r.flag = flag;
    return r;
}

std::vector<ChartPoint> points(std::initializer_list<double> values) {
    std::vector<ChartPoint> out;
    // Only the value is filled in. The points carry no dates, so the dates in the captions below
    // can come only from the readings.
    for (double v : values) out.push_back(ChartPoint{.value = v});
    return out;
}

std::vector<std::string> titles(const std::vector<StatTileContent>& tiles) {
    std::vector<std::string> out;
    for (const StatTileContent& tile : tiles) out.push_back(tile.title);
    return out;
}

TEST(ResultStatistics, TilesFollowTheirConditions) {
    using Titles = std::vector<std::string>;
    // Nothing in the period: "Latest" with its title alone.
    const auto none = statTiles(measurement("HbA1c", {}), {}, "last year");
    // The single tile is checked by its empty value too: with no points there is no reading to
    // show, but the title keeps its place.
    EXPECT_EQ(titles(none), Titles{"Latest"});
    EXPECT_EQ(none[0].value, "");

    // One point: no range, no average, no share within target.
    const auto one = statTiles(measurement("Glucose", {reading("2026-10-01", 5.125, "Glucose (fasting)", "3.9–5.5")}),
                               points({5.125}), "last year");
    EXPECT_EQ(titles(one), (Titles{"Latest", "Reference in document"}));
    // 5.125 is exact in binary, so this is a true half: rounding away from zero gives 5.13, where
    // rounding to even would give 5.12.
    EXPECT_EQ(one[0].value, "5.13 mmol/L");
    EXPECT_EQ(one[0].caption, "1 Oct 2026");

    // A latest result written as text: shown, and no "Change".
    zelt::MeasurementRow written = row({{"date", text("2026-10-02")}, {"name", text("HbA1c")},
                                        {"value_text", text("not measurable")}, {"source", text("document")}});
    const auto textual = statTiles(measurement("HbA1c", {written, reading("2026-01-01", 40, "HbA1c")}),
                                   points({40}), "last year");
    // Only one reading has a number, so there is no earlier value to compare it with and no
    // "Change" tile.
    EXPECT_EQ(titles(textual), Titles{"Latest"});
    EXPECT_EQ(textual[0].value, "40 mmol/L");  // the newest charted row is the latest
}

// A daily average of heart rate is whole beats, in every tile; other units keep two decimals.
TEST(ResultStatistics, TilesShowValuesAtTheirUnitsPrecision) {
    const auto tiles = statTiles(measurement("Heart rate",
                                             {reading("2026-11-19", 70.29, "Heart rate", std::nullopt, "", "bpm"),
                                              reading("2026-11-18", 69.96, "Heart rate", std::nullopt, "", "bpm")},
                                             "bpm"),
                                 points({69.96, 70.29}), "all time");
    ASSERT_EQ(titles(tiles), (std::vector<std::string>{"Latest", "Change", "Lowest \u2013 highest"}));
    EXPECT_EQ(tiles[0].value, "70 bpm");
    // The real change is 0.33, which is zero in whole beats and so takes the plus-minus sign in
    // place of a plus.
    EXPECT_EQ(tiles[1].value, "\u00B10 bpm");
    EXPECT_EQ(tiles[1].caption, "since 70 on 18 Nov 2026");
    // 69.96 and 70.29 both round to 70, and the range is still written with both ends.
    EXPECT_EQ(tiles[2].value, "70 \u2013 70 bpm");
}

TEST(ResultStatistics, GlucoseTilesRoundHalfAwayAndCountWithinTarget) {
    const MetricData glucose = measurement(
        "Glucose", {reading("2026-11-02", 4.25, "Glucose (fasting)", "3.9–5.5", "high"), reading("2026-10-01", 4, "Glucose (fasting)", "3.9–5.5")});
    const auto tiles = statTiles(glucose, points({4.25, 4}), "last 3 months");
    ASSERT_EQ(titles(tiles), (std::vector<std::string>{"Latest", "Change", "Lowest \u2013 highest", "Average",
                                                        "Within target", "Reference in document"}));
    // The flag is passed on from the latest reading as it stands, although 4.25 lies inside 3.9 to
    // 5.5; the tile does not judge the value itself.
    EXPECT_EQ(tiles[0].flag, "high");
    EXPECT_EQ(tiles[1].value, "+0.25 mmol/L");
    EXPECT_EQ(tiles[1].caption, "since 4 on 1 Oct 2026");
    EXPECT_EQ(tiles[2].value, "4 \u2013 4.25 mmol/L");
    EXPECT_EQ(tiles[2].caption, "2 results, last 3 months");
    // The average of 4.25 and 4 gets one decimal, while the neighbouring tiles show up to two.
    EXPECT_EQ(tiles[3].value, "4.1 mmol/L");  // 4.125 rounds half away from zero
    EXPECT_EQ(tiles[4].value, "2 of 2 \u00B7 100%");
    EXPECT_EQ(tiles[4].caption, "3.9\u20135.5 mmol/L");
    EXPECT_EQ(tiles[5].value, "3.9\u20135.5 mmol/L");
    // Both readings carry the same range; the caption gives the date of the newer one.
    EXPECT_EQ(tiles[5].caption, "printed 2 Nov 2026");
}

TEST(ResultStatistics, WithinTargetBounds) {
    // A missing low or high leaves that side of the band open.
    struct Case {
        std::optional<double> low, high;
        double value;
        bool within;
    };
    // With a lower bound present both ends belong to the band, so 3.9 and 5.5 are within. An upper
    // bound alone is exclusive: 5.7 is outside and 5.69 inside. With neither bound even -1 passes.
    const std::vector<Case> cases{
        {std::nullopt, 5.7, 5.7, false}, {std::nullopt, 5.7, 5.69, true},
        {3.9, 5.5, 5.5, true},           {3.9, 5.5, 3.9, true},
        {3.9, 5.5, 3.89, false},         {3.9, 5.5, 5.51, false},
        {3.9, std::nullopt, 100, true},  {std::nullopt, std::nullopt, -1, true},
    };
    for (const Case& c : cases) {
        // In the failure message -1 stands for a missing bound.
        EXPECT_EQ(withinTarget(c.value, ReferenceBand{c.low, c.high, "", false}), c.within)
            << c.low.value_or(-1) << " " << c.high.value_or(-1) << " " << c.value;
    }
}

TEST(ResultStatistics, ConvertedBandNamesWhatWasPrinted) {
    // Charted as 5.61 mmol/L but printed as 101 mg/dl. The range "70 – 100" is in the printed
    // unit, so the caption has to name that unit and say that the band was converted.
    zelt::MeasurementRow german = reading("2026-07-09", 5.61, "Glucose (fasting)", "70 \u2013 100");
    german.unitOriginal = "mg/dl";
    german.valueOriginal = 101;
    const auto tiles = statTiles(measurement("Glucose", {german}), points({5.61}), "all time");
    // The reference tile is expected last, and the assertion makes sure that the caption checked
    // next belongs to it.
    ASSERT_EQ(tiles.back().title, "Reference in document");
    EXPECT_EQ(tiles.back().caption, "printed 9 Jul 2026 as 70 \u2013 100 mg/dl, converted");
}

TEST(ResultStatistics, TilesDescribeOnlyThePeriod) {
    // Readings from three and two years ago, none in the last year.
    const MetricData hba1c = measurement("HbA1c", {reading("2024-06-01", 42, "HbA1c", std::nullopt, "", "mmol/mol"),
                                                   reading("2023-06-01", 40, "HbA1c", std::nullopt, "", "mmol/mol")},
                                         "mmol/mol");
    InMemoryUserDefaults defaults;
    // The current day is fixed at 20 Nov 2026, so the result does not depend on when the test
    // runs. A year back from there reaches only to November 2025, which leaves out both readings.
    const PeriodContext context{defaults, *zelt::calendar::localMidnight(2026, 11, 20)};
    DetailState state{{}, "1Y", "Auto", "By meal time", true};
    const DetailModel year = detailModel(hba1c, nullptr, state, {}, context);
    EXPECT_TRUE(year.points.empty());
    ASSERT_EQ(year.tiles.size(), 1u);
    EXPECT_EQ(year.tiles[0].title, "Latest");
    EXPECT_EQ(year.tiles[0].value, "");
    // The hint looks beyond the period: it names the newest reading of all, so an empty chart
    // still tells where the results are.
    EXPECT_EQ(year.main.emptyHint, "The most recent result is from 1 Jun 2024.");

    // Only the period changes, with the same data and the same day. Both readings are back, 42 is
    // the latest, and with 40 before it there is a change to show.
    state.rangeRaw = "All";
    const DetailModel all = detailModel(hba1c, nullptr, state, {}, context);
    ASSERT_GE(all.tiles.size(), 2u);
    EXPECT_EQ(all.tiles[0].value, "42 mmol/mol");
    EXPECT_EQ(all.tiles[1].title, "Change");
}

}  // namespace
}  // namespace zeltara::labs::test

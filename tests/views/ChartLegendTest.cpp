/*
 * Checks which explanations a trend chart's legend gives for a set of series, and how the key to
 * clustered annotations is numbered and shortened. The first test reduces the legend entries to
 * their kinds, so that presence and order are compared together. The second turns clusters into
 * key items, then cuts a longer list down to what is shown.
 */
#include <gtest/gtest.h>

#include "Zeltara/Views/ChartLegend.hpp"
#include "tests/views/ChartFixtures.hpp"

using namespace zeltara;
using Kind = trend::LegendEntry::Kind;

namespace {

std::vector<Kind> kinds(const std::vector<ChartSeries>& series, bool bars, std::optional<ReferenceBand> band = {}) {
    std::vector<Kind> out;
    for (const auto& e : trend::legendEntries(series, bars, band)) out.push_back(e.kind);
    return out;
}

TEST(TrendChartLegend, OnlyWhatTheDataContain) {
    ChartSeries plain = test::dailySeries(5);
    EXPECT_TRUE(kinds({plain}, false).empty());
    // A single plain series needs no entry; a second one brings an entry for both.
    EXPECT_EQ(kinds({plain, test::dailySeries(3, "Diastolic")}, false), (std::vector<Kind>{Kind::series, Kind::series}));

    ChartSeries flagged = plain;
    flagged.points[0].flag = "low";
    EXPECT_EQ(kinds({flagged}, false), std::vector<Kind>{Kind::flagged});
    // The flag is matched by case: "low" earns an entry, "LOW" does not.
    flagged.points[0].flag = "LOW";
    EXPECT_TRUE(kinds({flagged}, false).empty());

    ChartSeries busy = plain;
    busy.points[0].flag = "abnormal";
    busy.points[1].low = 1;
    busy.ranges.push_back({});
    busy.points.push_back(test::point(test::local(2026, 1, 1), 2));
    const ReferenceBand band{1, 2, "1–2 mmol/L", false};
    // One series carries all the triggers at once, so this list also fixes the order of the kinds.
    // The band stands last, which the back() check below relies on.
    EXPECT_EQ(kinds({busy}, false, band),
              (std::vector<Kind>{Kind::bucketRanges, Kind::dayRanges, Kind::gaps, Kind::flagged, Kind::band}));
    // A bar chart explains neither kind of range nor gaps.
    EXPECT_EQ(kinds({busy}, true, band), (std::vector<Kind>{Kind::flagged, Kind::band}));
    EXPECT_EQ(trend::legendEntries({busy}, false, band).back().text, "1–2 mmol/L");
}

TEST(TrendChartLegend, AnnotationKeyNumbersAndLimits) {
    const zelt::Date start = test::local(2024, 1, 1);
    std::vector<AnnotationCluster> clusters;
    clusters.push_back({{{"a", start, "A", "pills", {}, {}, {}}}});
    // Items are numbered by cluster, not by annotation: one item numbered 1, then three that share
    // 2.
    clusters.push_back({{{"b", start, "B", "pills", {}, {}, {}}, {"c", start, "C", "pills", {}, {}, {}},
                         {"d", start, "D", "pills", {}, {}, {}}}});
    const auto items = trend::keyItems(clusters);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].number, 2);
    EXPECT_EQ(items[3].number, 2);
    EXPECT_EQ(trend::pillAccessibilityLabel(items[0]), "Event 1: A \u00B7 1 Jan 2024");

    std::vector<trend::KeyItem> ten(10);
    for (int i = 0; i < 10; ++i) ten[i].number = i + 1;
    // Collapsing drops items from the front: ten become 2 to 10, hence "+1 earlier". Nine fit
    // whole, so they get no toggle.
    EXPECT_EQ(trend::shownKeyItems(ten, false).front().number, 2);
    EXPECT_EQ(trend::shownKeyItems(ten, true).size(), 10u);
    EXPECT_EQ(trend::keyToggleTitle(10, false), "+1 earlier");
    EXPECT_EQ(trend::keyToggleTitle(10, true), "Show fewer");
    EXPECT_FALSE(trend::keyToggleTitle(9, false));
    EXPECT_EQ(trend::shownKeyItems({ten.begin(), ten.begin() + 9}, false).size(), 9u);
}

}  // namespace

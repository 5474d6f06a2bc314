/*
 * Checks how a ChatChart becomes what is drawn and what is listed in its table. chartSeries turns
 * the chart into coloured series with parsed dates; its result feeds the unit functions and the
 * table's label, and goes with the chart itself into chartReadings, which makes the rows. The
 * charts are built in memory by two small helpers, so the tests share no data.
 */
#include <gtest/gtest.h>

#include "Zeltara/Ask/ChatChartData.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"

namespace zeltara::ask {
namespace {

using Chart = zelt::ChatChart;

// Takes the origin before the unit, while the aggregate is filled with the unit first. Both are
// strings, so swapping them would still compile and only show up as wrong colours and captions.
Chart::Series series(std::string label, std::string origin, std::string unit, std::vector<Chart::Point> points) {
    return {std::move(label), std::move(unit), std::move(origin), std::move(points)};
}
Chart::Point point(std::string date, double value, std::optional<std::string> source = std::nullopt,
                   std::optional<std::string> doc = std::nullopt, std::optional<std::int64_t> page = std::nullopt) {
    return {std::move(date), value, std::move(source), std::move(doc), page};
}

TEST(ChatChartData, ColoursFollowOriginUnlessOneOriginHasSeveralSeries) {
    Chart mixed{"Mixed", "line",
                {series("Doc", "document", "mmol/L", {point("2024-01-01", 1)}),
                 series("Health", "apple_health", "mmol/L", {point("2024-01-01", 1)}),
                 series("Query", "query", "mmol/L", {point("2024-01-01", 1)})}};
    // Each origin occurs once here, so the colour can stand for the origin.
    const auto drawn = chartSeries(mixed);
    EXPECT_EQ(drawn[0].color, SeriesColor::documents);
    EXPECT_EQ(drawn[1].color, SeriesColor::appleHealth);
    EXPECT_EQ(drawn[2].color, SeriesColor::secondary);
    EXPECT_EQ(drawn[2].points[0].source, "Query");

    Chart twoHealth{"Two", "line",
                    {series("A", "apple_health", "kg", {point("2024", 1)}), series("B", "apple_health", "kg", {point("2024", 2)})}};
    const auto positional = chartSeries(twoHealth);
    // Both series come from apple_health and would look alike in its colour, so the palette is
    // used by position instead.
    EXPECT_EQ(positional[0].color, SeriesColor::palette[0]);
    EXPECT_EQ(positional[1].color, SeriesColor::palette[1]);
}

TEST(ChatChartData, DatesAreReadFromTheirFirstTenCharactersAndUnreadableOnesAreLeftOut) {
    Chart chart{"Dates", "line",
                {series("A", "apple_health", "bpm",
                        {point("2024-05-19T07:36:00+02:00", 60), point("2023", 61), point("someday", 62)})}};
    const auto drawn = chartSeries(chart);
    // Of three points two remain: "2024-05-19T07:36:00+02:00" is cut to "2024-05-19", "2023" is
    // read as it is, and "someday" is no date. The assertion ends the test before a missing point
    // could be indexed.
    ASSERT_EQ(drawn[0].points.size(), 2u);
    EXPECT_EQ(drawn[0].points[0].date, *Fmt::chartDate("2024-05-19"));
    EXPECT_EQ(drawn[0].points[1].date, *Fmt::chartDate("2023"));
    EXPECT_EQ(drawn[0].points[0].source, "Apple Health \u00B7 ");
    // The label counts the points drawn, not the three given.
    EXPECT_EQ(dataTableLabel(drawn), "Data table \u00B7 2 values");

    const auto rows = chartReadings(chart, drawn);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].source, "Apple Health \u00B7 ");
    EXPECT_EQ(rows[1].id, 1);
    EXPECT_EQ(rows[0].context, "");  // one series: no context
}

TEST(ChatChartData, UnitsSplitTheChartsAndCaptionThem) {
    Chart chart{"Weight and pulse", "bar",
                {series("Weight", "document", "kg", {point("2024-01-01", 80.456)}),
                 series("Empty", "document", "kg", {}),
                 series("Pulse", "apple_health", "bpm", {point("2024-02-01", 60)})}};
    const auto drawn = chartSeries(chart);
    // Units keep the order of their first appearance; sorted by name, "bpm" would come first.
    EXPECT_EQ(orderedUnits(drawn), (std::vector<std::string>{"kg", "bpm"}));
    // With two units the caption must also tell which series it covers; with one, the unit is
    // enough. "Empty" is not named although it was given in kg, because without points it is found
    // under the empty unit below.
    EXPECT_EQ(unitCaption(drawn, "kg", 2), "Weight (kg)");
    EXPECT_EQ(unitCaption(drawn, "kg", 1), "kg");
    EXPECT_EQ(seriesOfUnit(drawn, "").size(), 1u);  // the series without points

    const auto rows = chartReadings(chart, drawn);
    ASSERT_EQ(rows.size(), 2u);
    // Values are rounded to two decimals for the table: 80.456 becomes 80.46.
    EXPECT_EQ(rows[0].valueText, "80.46");
    EXPECT_EQ(rows[0].context, "Weight");
    EXPECT_EQ(rows[1].series, "Pulse");
}

TEST(ChatChartData, PointsWithADocumentLinkToIt) {
    Chart chart{"LDL", "line",
                {series("LDL", "document", "mmol/L",
                        {point("2024-03-01", 3.1, std::nullopt, "abc", 2), point("2025-03-01", 2.7, "Lipids", "def")})}};
    const auto rows = chartReadings(chart, chartSeries(chart));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].links.size(), 1u);
    // Without a source the link is called "Document"; with one, as in the second row, it takes
    // that name. A missing page stays empty rather than becoming a number.
    EXPECT_EQ(rows[0].links[0], (ReadingLink{"Document", "abc", 2}));
    EXPECT_EQ(rows[1].links[0], (ReadingLink{"Lipids", "def", std::nullopt}));
    EXPECT_EQ(rows[1].source, "Lipids");
}

}  // namespace
}  // namespace zeltara::ask

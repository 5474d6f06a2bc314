/*
 * Checks the cuts, labels and lookups that MetricData offers once its groups exist, without a
 * database. Helpers build rows and groups by hand, newest first, the order that latest() and
 * previous() are tested with. The tests cut them by period or meal, turn them into chart points
 * and table readings, and pick the two newest values. In these cases a group is charted only with
 * a date, a value and the charted unit, whereas the table lists it regardless.
 */
#include <gtest/gtest.h>

#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "tests/shared/TestDates.hpp"
#include "tests/measurements/TestRows.hpp"

using namespace zeltara;
using namespace zeltara::test;
using Row = zelt::MeasurementRow;
using zelt::SQLValue;

namespace {

SQLValue opt(const std::optional<std::string>& value) { return value ? text(*value) : SQLValue(); }

// The arguments are positional, so setting a late one means writing out those before it. An empty
// date, value, time or metadata is stored as null, and each row points to page 2 of "doc",
// whatever its source.
Row reading(std::optional<std::string> date, std::optional<double> value, std::string unit = "mmol/L",
            std::string source = "document", std::optional<std::string> at = std::nullopt,
            std::optional<std::string> valueText = std::nullopt, std::string name = "Potassium",
            std::optional<std::string> metadata = std::nullopt, std::string detail = "Lab report") {
    return row({{"date", opt(date)}, {"name", text(std::move(name))}, {"value", value ? real(*value) : SQLValue()},
                {"unit", text(std::move(unit))}, {"source", text(std::move(source))}, {"detail", text(std::move(detail))},
                {"at", opt(at)}, {"value_text", opt(valueText)}, {"metadata", opt(metadata)},
                {"doc_id", text("doc")}, {"page", SQLValue(std::int64_t{2})}});
}

// The charted unit is fixed at mmol/L, not worked out from the readings, so a test can mix in
// another unit and know which one is left off the chart.
MetricData dataOf(std::vector<ReadingGroup> groups, bool family = false) {
    MetricData data;
    data.name = family ? "Glucose" : "Potassium";
    data.isFamily = family;
    data.groups = std::move(groups);
    data.unit = "mmol/L";
    data.unitKey = "mmol/l";
    return data;
}

// Dates count down from 28 March to keep the list newest first. Days are not padded with a zero,
// so this works for up to 19 names, 28 down to 10.
MetricData glucoseOf(const std::vector<std::string>& names) {
    std::vector<ReadingGroup> groups;
    int day = 28;
    for (const auto& name : names) {
        groups.push_back({reading("2024-03-" + std::to_string(day--), 5.5, "mmol/L", "document", std::nullopt,
                                  std::nullopt, name)});
    }
    return dataOf(std::move(groups), true);
}

// Takes the date of each group's first row. The markers let an empty group or a missing date show
// up in a failed comparison without reading what is not there.
std::vector<std::string> datesOf(const std::vector<ReadingGroup>& groups) {
    std::vector<std::string> dates;
    for (const auto& g : groups) dates.push_back(g.empty() ? "<empty>" : g[0].date.value_or("<none>"));
    return dates;
}

// With now at noon on 1 June 2024, m1 begins on 1 May and m3 on 1 March. The context takes
// defaults, so it has to be declared after it.
class Periods : public ::testing::Test {
protected:
    InMemoryUserDefaults defaults;
    PeriodContext context{defaults, local(2024, 6, 1, 12)};
};

}  // namespace

TEST_F(Periods, PartialDatesCompareAsText) {
    const MetricData data = dataOf({{reading("2024-05-11", 4)}, {reading("2024-05-10", 4)}, {reading("2024-05", 4)},
                                    {reading("2024-04-20", 4)}, {reading(std::nullopt, 4)}});
    // The last month begins on 1 May: "2024-05" sorts before it.
    EXPECT_EQ(datesOf(data.visibleGroups(TimeRange::m1, context)), (std::vector<std::string>{"2024-05-11", "2024-05-10"}));
    // Three months back begins on 1 March: the month alone stays.
    EXPECT_EQ(datesOf(data.visibleGroups(TimeRange::m3, context)),
              (std::vector<std::string>{"2024-05-11", "2024-05-10", "2024-05", "2024-04-20"}));
    // The undated reading appears here, while the bounded periods above leave it out.
    EXPECT_EQ(data.visibleGroups(TimeRange::all, context).size(), 5u);

    // The bounds are kept in defaults, so they must be stored before the custom cut; the context
    // built earlier has to see them.
    TimeRange::setCustom(defaults, local(2024, 4, 1), local(2024, 5, 10));
    // The last day counts: 10 May is kept, 11 May is not. As text "2024-05" lies between
    // "2024-04-01" and "2024-05-10", so here the bare month stays.
    EXPECT_EQ(datesOf(data.visibleGroups(TimeRange::custom, context)),
              (std::vector<std::string>{"2024-05-10", "2024-05", "2024-04-20"}));
    EXPECT_EQ(datesOf(data.scoped(TimeRange::custom, context).groups), datesOf(data.visibleGroups(TimeRange::custom, context)));
    // scoped() narrows the data for the custom range but gives it back unchanged for m1, unlike
    // visibleGroups().
    EXPECT_EQ(data.scoped(TimeRange::m1, context), data);
}

TEST(MetricDataViews, MealFilterAndMealGroups) {
    MetricData fasting = glucoseOf({"Fasting glucose", "Glucose before a meal", "Glukóza nalačno"});
    // Fasting and before a meal are two meal times but one meal group. The third name shows that a
    // name need not be English to be recognised.
    EXPECT_TRUE(fasting.oneMealGroup());
    EXPECT_TRUE(fasting.reference().text == std::nullopt);  // no ranges printed here

    const MetricData mixed = glucoseOf({"Fasting glucose", "Glucose after lunch", "Glucose before a meal", "Glucose"});
    EXPECT_FALSE(mixed.oneMealGroup());
    // Plain "Glucose" says nothing about the meal and is counted as notStated, not dropped.
    EXPECT_EQ(mixed.mealCounts(), (std::map<MealTime, std::int64_t>{{MealTime::fasting, 1},
                                                                    {MealTime::beforeMeal, 1},
                                                                    {MealTime::afterLunch, 1},
                                                                    {MealTime::notStated, 1}}));
    const MetricData onlyFasting = mixed.filtered({MealTime::fasting, MealTime::beforeMeal});
    EXPECT_EQ(onlyFasting.groups.size(), 2u);
    EXPECT_EQ(onlyFasting.shownMeals, (std::set<MealTime>{MealTime::fasting, MealTime::beforeMeal}));
    EXPECT_TRUE(onlyFasting.oneMealGroup());
    // An empty set means no filter, not an empty result.
    EXPECT_EQ(mixed.filtered({}), mixed);

    const MetricData potassium = dataOf({{reading("2024-03-05", 4)}});
    // Outside the family the meal filter is ignored, the counts are empty and the readings form
    // one group.
    EXPECT_EQ(potassium.filtered({MealTime::fasting}), potassium);
    EXPECT_TRUE(potassium.oneMealGroup());
    EXPECT_TRUE(potassium.mealCounts().empty());
    // A family without readings does not pass as one meal group.
    EXPECT_FALSE(dataOf({}, true).oneMealGroup());

    // The temporary defaults live until the end of this whole statement, so series() can still
    // read them. The fasting and before-lunch readings share a series, and the two plain names
    // make the other.
    const auto series = glucoseOf({"Glucose", "Fasting glucose", "Glucose", "Glucose before lunch"})
                            .series(TimeRange::all, MetricData::ColorBy::meal, {InMemoryUserDefaults(), zelt::Date()});
    ASSERT_EQ(series.size(), 2u);
    // The newest reading has no stated meal, yet its series comes second: the order does not
    // follow the dates.
    EXPECT_EQ(series[0].name, "Fasting / before a meal");
    EXPECT_EQ(series[0].color, MealGroup(MealGroup::before).color());
    EXPECT_EQ(series[0].points.size(), 2u);
    // Points ascend although groups descend: 25 March comes before 27 March.
    EXPECT_LT(series[0].points[0].date, series[0].points[1].date);
    EXPECT_EQ(series[1].name, "Time not stated");
    EXPECT_TRUE(series[1].ranges.empty());
}

TEST(MetricDataViews, PrintedValuesAndOtherUnits) {
    const MetricData data = dataOf({
        {reading("2024-03-07", 5.4, "mmol/L", "document", std::nullopt, "5,4")},
        {reading("2024-03-06", 5, "mmol/L", "document", std::nullopt, "<5")},
        {reading("2024-03-05", 97.3456, "mg/dL")},
        {reading(std::nullopt, 4.2)},
        {reading("2024-03-04", std::nullopt, "mmol/L", "document", std::nullopt, "hemolysed")},
    });
    const InMemoryUserDefaults defaults;
    const auto readings = data.readings(TimeRange::all, {defaults, zelt::Date()});
    ASSERT_EQ(readings.size(), 5u);
    // "5,4" is the same number with a decimal comma, so nothing is added. "<5" in the next row
    // says more than the number 5, so the printed form is kept.
    EXPECT_EQ(readings[0].context, "");
    EXPECT_EQ(data.point(data.groups[0])->original, std::nullopt);

    EXPECT_EQ(readings[1].context, "printed as <5");
    EXPECT_EQ(data.point(data.groups[1])->original, "<5");

    // 97.3456 is rounded to two decimals, and the row keeps its own unit in the table.
    EXPECT_EQ(readings[2].valueText, "97.35");
    EXPECT_EQ(readings[2].unit, "mg/dL");
    EXPECT_EQ(readings[2].context, "other unit, not charted");
    EXPECT_EQ(data.point(data.groups[2]), std::nullopt);

    // This reading is in mmol/L but has no date. It gets the same note as a row in another unit,
    // and distantPast fills its date.
    EXPECT_EQ(readings[3].context, "other unit, not charted");
    EXPECT_EQ(readings[3].date, zelt::calendar::distantPast());
    EXPECT_EQ(readings[3].dateText, "Undated");

    // Without a number the printed words take the place of the value, and the context does not
    // repeat them.
    EXPECT_EQ(readings[4].valueText, "hemolysed");
    EXPECT_EQ(readings[4].context, "");

    // Dereferencing needs a charted group, since point() returns an empty optional for others,
    // such as the mg/dL row above.
    const ChartPoint point = *data.point(data.groups[0]);
    EXPECT_EQ(point.source, "Lab report");
    EXPECT_EQ(point.docID, "doc");
    EXPECT_EQ(point.page, 2);
    EXPECT_EQ(point.date, local(2024, 3, 7));
    EXPECT_EQ(point.context, std::nullopt);
    EXPECT_EQ(readings[0].links, (std::vector<ReadingLink>{{"Lab report", "doc", 2}}));
}

TEST(MetricDataViews, AppleHealthContextWithoutTheMealTwice) {
    const std::string metadata = R"({"HKBloodGlucoseMealTime":"1","HKWasUserEntered":"1"})";
    const ReadingGroup sample = {reading("2024-03-05", 5.1, "mmol/L", "apple_health", "2024-03-05T07:10:00+01:00",
                                         std::nullopt, "Blood glucose", metadata, "Health")};
    const MetricData family = dataOf({sample}, true);
    // The flag decides whether the meal is part of the text. Whatever then comes first gets the
    // capital letter, so "Entered manually" is written the same way in both lines.
    EXPECT_EQ(family.contextText(sample, true), "Before a meal \u00B7 Entered manually");
    EXPECT_EQ(family.contextText(sample, false), "Entered manually");
    // Outside the family the meal is worded differently, "Before meal" in place of "Before a
    // meal", and the second part starts in lower case.
    EXPECT_EQ(dataOf({sample}).contextText(sample, true), "Before meal \u00B7 entered manually");

    const ChartPoint point = *family.point(sample);
    // The point takes its time from the row's at column, not midnight of its date.
    EXPECT_EQ(point.date, local(2024, 3, 5, 7, 10));
    EXPECT_EQ(point.time, "07:10");
    EXPECT_EQ(point.source, "Apple Health \u00B7 Health");
}

TEST(MetricDataViews, LatestAndPrevious) {
    // The two newest charted readings share a day; the older of them has no time and is passed over.
    const MetricData data = dataOf({
        {reading("2024-03-05", 4.1, "mmol/L", "manual_log", "2024-03-05T09:00:00+01:00")},
        {reading("2024-03-05", 4.2, "mmol/L", "document")},
        {reading("2024-03-04", 4.3)},
    });
    EXPECT_EQ(data.latest()->value, 4.1);
    EXPECT_EQ(data.previous()->value, 4.3);

    // Another time on the same day counts; the same time does not.
    const MetricData timed = dataOf({
        {reading("2024-03-05", 4.1, "mmol/L", "manual_log", "2024-03-05T09:00:00+01:00")},
        {reading("2024-03-05", 4.0, "mmol/L", "apple_health", "2024-03-05T09:00:00+01:00")},
        {reading("2024-03-05", 4.2, "mmol/L", "apple_health", "2024-03-05T08:00:00+01:00")},
    });
    // The 09:00 row from Apple Health is passed over as the same moment, so the answer is 4.2 from
    // 08:00, not 4.0.
    EXPECT_EQ(timed.previous()->value, 4.2);

    const MetricData uncharted = dataOf({{reading(std::nullopt, 4)}, {reading("2024-03-01", std::nullopt)}});
    // Neither group can be charted: one lacks a date, the other a value. latest() then falls back
    // to the first group, while previous() gives nothing.
    EXPECT_EQ(uncharted.latest()->date, std::nullopt);
    EXPECT_EQ(uncharted.previous(), std::nullopt);
    EXPECT_EQ(dataOf({}).latest(), std::nullopt);
}

TEST(MetricDataViews, SourceLabels) {
    // A manual log is labelled with the last part of its path, without the folders.
    EXPECT_EQ(MetricData::sourceLabel("manual_log", "Logs/2024/pressure.xlsx"), "Manual log \u00B7 pressure.xlsx");
    EXPECT_EQ(MetricData::sourceLabel("apple_health_daily", "daily average"), "Apple Health \u00B7 daily average");
    EXPECT_EQ(MetricData::sourceLabel("apple_health", "Watch"), "Apple Health \u00B7 Watch");
    // A missing source is labelled as Apple Health, and an empty detail leaves the separator at
    // the end.
    EXPECT_EQ(MetricData::sourceLabel(std::nullopt, ""), "Apple Health \u00B7 ");
    EXPECT_EQ(MetricData::ColorBy::fromRawValue("By meal time"), MetricData::ColorBy(MetricData::ColorBy::meal));
}

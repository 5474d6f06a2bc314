/*
 * Checks the notes and chart settings computed for one measurement's detail view, optionally
 * charted with a second one. Measurements are generated in memory by daily() and passed to
 * detailModel with the fixture's state and context, or directly to the functions that write the
 * notes. The readings and the context are tied to the same fixed day, so the results don't depend
 * on when the tests run.
 */
#include <gtest/gtest.h>

#include "ZeltCore/library/UnitKey.hpp"
#include "Zeltara/Labs/DetailModel.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "tests/measurements/TestRows.hpp"

namespace zeltara::labs::test {
namespace {

using zeltara::test::real;
using zeltara::test::row;
using zeltara::test::text;

// `days` daily readings up to 20 Nov 2026, from `source`.
MetricData daily(std::string name, int days, std::string source = "apple_health", std::string unit = "kg") {
    MetricData data;
    data.name = std::move(name);
    // The unit is copied, not moved, because the key and each row below still need it.
    data.unit = unit;
    data.unitKey = zelt::UnitKey::of(unit);
    for (int i = 0; i < days; ++i) {
        // The day number drops below 1 once i reaches 20, so longer series rely on localMidnight
        // carrying into the previous month: i = 30 asks for day -10, which is 21 October.
        const auto day = zelt::calendar::isoDay(*zelt::calendar::localMidnight(2026, 11, 20 - i));
        // Each reading forms its own group, newest first, and the values cycle through 80, 81 and
        // 82.
        data.groups.push_back({row({{"date", text(day)}, {"name", text(data.name)}, {"value", real(80 + i % 3)},
                                    {"unit", text(unit)}, {"source", text(source)}})});
    }
    return data;
}

struct DetailModelTest : ::testing::Test {
    InMemoryUserDefaults defaults;
    // Members are initialised in declaration order, so defaults must stay above the context that
    // is constructed from it.
    PeriodContext context{defaults, *zelt::calendar::localMidnight(2026, 11, 20)};
    // GoogleTest builds a new fixture for each test, so a test may change this state without
    // affecting the others.
    DetailState state{{}, "All", "Auto", "By meal time", true};
};

TEST_F(DetailModelTest, SmoothingPickerFromThirtyOnePoints) {
    // Checks both sides of the limit: 30 points are not dense yet, 31 are.
    EXPECT_FALSE(detailModel(daily("Weight", 30), nullptr, state, {}, context).dense);
    EXPECT_TRUE(detailModel(daily("Weight", 31), nullptr, state, {}, context).dense);
}

TEST_F(DetailModelTest, OtherUnitsNote) {
    MetricData data = daily("Glucose", 2, "document", "mmol/L");
    // Each entry pairs a unit with its number of results; a total of one selects the singular
    // wording.
    data.otherUnits = {{"mg/dL", 1}};
    EXPECT_EQ(otherUnitsNote(data),
              "1 result in other units (mg/dL) is listed below but not charted with the mmol/L values.");
    // The counts are added up (2 + 1 = 3) and the units are listed in the given order.
    data.otherUnits = {{"mg/dL", 2}, {"no unit", 1}};
    // Only the unit's text is cleared while unitKey keeps its old value, so "unitless" follows
    // from the text.
    data.unit.clear();
    EXPECT_EQ(otherUnitsNote(data), "3 results in other units (mg/dL, no unit) are listed below but not charted with "
                                    "the unitless values.");
    data.otherUnits.clear();
    EXPECT_EQ(otherUnitsNote(data), std::nullopt);
}

TEST_F(DetailModelTest, HealthNoteNeedsTheLastExportsDate) {
    const MetricData health = daily("Weight", 3);
    // The note needs both a date and Apple Health readings; if either is missing there is no note
    // at all, rather than an empty one.
    EXPECT_EQ(healthNote(health, std::nullopt), std::nullopt);
    EXPECT_EQ(healthNote(health, "18 Nov 2026"),
              "Apple Health data through 18 Nov 2026 (the last export). Newer readings arrive with the next export.");
    EXPECT_EQ(healthNote(daily("Weight", 3, "document"), "18 Nov 2026"), std::nullopt);
}

TEST_F(DetailModelTest, ComparisonSharesOneTimeAxisAtLowerHeight) {
    const MetricData weight = daily("Weight", 10);
    MetricData older = daily("HbA1c", 3, "document", "mmol/mol");
    // Appended last to keep the newest-first order. It lies years before the first weight reading,
    // so an axis fitted to the weights alone would not reach it.
    older.groups.push_back({row({{"date", text("2020-01-10")}, {"name", text("HbA1c")}, {"value", real(40)},
                                 {"unit", text("mmol/mol")}, {"source", text("document")}})});
    const DetailModel alone = detailModel(weight, nullptr, state, {}, context);
    EXPECT_EQ(alone.main.height, 300);
    EXPECT_FALSE(alone.main.xDomainOverride);
    EXPECT_FALSE(alone.comparison);

    const DetailModel both = detailModel(weight, &older, state, {}, context);
    // Has to stop the test on failure, because the lines below dereference the comparison.
    ASSERT_TRUE(both.comparison);
    EXPECT_EQ(both.main.height, 220);
    EXPECT_EQ(both.comparison->height, 220);
    ASSERT_TRUE(both.main.xDomainOverride);
    // Both charts need identical limits for the same date to line up in each.
    EXPECT_EQ(both.main.xDomainOverride, both.comparison->xDomainOverride);
    // The axis reaches back to the compared measurement's oldest reading.
    EXPECT_LE(both.main.xDomainOverride->lower, *zelt::calendar::localMidnight(2020, 1, 10));
    EXPECT_TRUE(both.comparison->annotations.empty());
}

TEST_F(DetailModelTest, EventsFollowTheToggle) {
    // The event is on 1 May while the readings cover 18 to 20 November, so an event outside the
    // readings' days still counts.
    const std::vector<ChartAnnotation> events{{"med-1", *zelt::calendar::localMidnight(2026, 5, 1), "Ramipril", "pills",
                                               std::nullopt, std::nullopt, std::nullopt}};
    EXPECT_EQ(detailModel(daily("Weight", 3), nullptr, state, events, context).main.annotations.size(), 1u);
    // Only the toggle changes between the two calls, so it alone accounts for the missing
    // annotation.
    state.showEvents = false;
    EXPECT_TRUE(detailModel(daily("Weight", 3), nullptr, state, events, context).main.annotations.empty());
}

TEST(DetailTexts, AskQuestion) {
    // The measurement's name is inserted as given; the rest of the question is fixed.
    EXPECT_EQ(askQuestion("HbA1c"),
              "Explain the trend of my HbA1c results over time and chart it. What do the documents say about it?");
}

}  // namespace
}  // namespace zeltara::labs::test

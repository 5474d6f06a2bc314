/*
 * Checks the periods a chart can show: presets of fixed length, all time, and a custom period kept
 * in the user defaults. The fixture holds in-memory defaults and a fixed now, and context passes
 * both to the calls, so a test steers the outcome by writing the keys or moving now. Day counts,
 * starts, bucket sizes and texts are all derived from that context. For the custom period,
 * setCustom is the writing side and customDays the reading one.
 */
#include <gtest/gtest.h>

#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Measurements/Smoothing.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"
#include "tests/shared/TestDates.hpp"

using namespace zeltara;
using zeltara::test::local;

namespace {

class TimeRangeTest : public ::testing::Test {
protected:
    // GoogleTest creates a new fixture for each test, so days stored by one test do not reach the
    // next.
    InMemoryUserDefaults defaults;
    // A time well inside the day: a start counted from now instead of from midnight would be off
    // by 15 and a half hours and fail.
    zelt::Date now = local(2024, 5, 20, 15, 30);
    // Built anew on each call, so an assignment to now takes effect with the next call.
    PeriodContext context() const { return {defaults, now}; }
};

}  // namespace

TEST(TimeRangeCases, RawValuesAreExact) {
    EXPECT_EQ(TimeRange::fromRawValue("1M"), TimeRange(TimeRange::m1));
    EXPECT_EQ(TimeRange::fromRawValue("10Y"), TimeRange(TimeRange::y10));
    EXPECT_EQ(TimeRange::fromRawValue("Custom"), TimeRange(TimeRange::custom));
    // Raw values are case-sensitive, so neither "1m" nor "all" is accepted in place of the exact
    // spelling.
    EXPECT_EQ(TimeRange::fromRawValue("1m"), std::nullopt);
    EXPECT_EQ(TimeRange::fromRawValue("all"), std::nullopt);
    // The eight cases are the six fixed lengths, all and custom; the presets are one fewer and end
    // with all.
    EXPECT_EQ(TimeRange::allCases().size(), 8u);
    ASSERT_EQ(TimeRange::presets().size(), 7u);
    EXPECT_EQ(TimeRange::presets().back(), TimeRange(TimeRange::all));

    EXPECT_EQ(Smoothing::fromRawValue("Auto"), Smoothing(Smoothing::automatic));
    EXPECT_EQ(Smoothing::fromRawValue("30-day rolling average"), Smoothing(Smoothing::rolling));
    EXPECT_EQ(Smoothing::fromRawValue("auto"), std::nullopt);
    EXPECT_EQ(Smoothing::allCases().size(), 5u);
}

// Longer presets use coarser buckets: days up to three months, weeks for one year and months from
// three years on.
TEST_F(TimeRangeTest, PresetsCountWholeDaysBackFromTheStartOfToday) {
    const struct {
        TimeRange range;
        long long days;
        zelt::CalendarComponent bucket;
        const char* phrase;
    } cases[] = {
        {TimeRange::m1, 31, zelt::CalendarComponent::day, "last month"},
        {TimeRange::m3, 92, zelt::CalendarComponent::day, "last 3 months"},
        {TimeRange::y1, 366, zelt::CalendarComponent::weekOfYear, "last year"},
        {TimeRange::y3, 1096, zelt::CalendarComponent::month, "last 3 years"},
        {TimeRange::y5, 1827, zelt::CalendarComponent::month, "last 5 years"},
        {TimeRange::y10, 3653, zelt::CalendarComponent::month, "last 10 years"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.days(context()), c.days) << c.range.rawValue();
        EXPECT_EQ(c.range.bucket(context()), c.bucket) << c.range.rawValue();
        EXPECT_EQ(c.range.phrase(context()), c.phrase);
        // Counts back from midnight in steps of 24 hours: for the 31 days of 1M, 20 May leads to
        // 19 April.
        EXPECT_EQ(c.range.start(context()), local(2024, 5, 20) - std::chrono::hours(24 * c.days));
        // A preset has no end day; only the custom period reports one.
        EXPECT_EQ(c.range.endISO(context()), std::nullopt);
    }
    // All time has neither a start nor a number of days, so code that uses them must handle the
    // empty value. Its bucket and phrase are still defined.
    const TimeRange all = TimeRange::all;
    EXPECT_EQ(all.days(context()), std::nullopt);
    EXPECT_EQ(all.start(context()), std::nullopt);
    EXPECT_EQ(all.bucket(context()), zelt::CalendarComponent::month);
    EXPECT_EQ(all.phrase(context()), "all time");
}

TEST_F(TimeRangeTest, PresetStartMovesByAnHourAcrossDaylightSaving) {
    // 31 days of 24 hours back from 10 April (summer time) end at 23:00 on 9 March (winter time).
    now = local(2024, 4, 10, 12);
    // Subtracting calendar days would give midnight on 10 March instead, one hour later.
    EXPECT_EQ(TimeRange(TimeRange::m1).start(context()), local(2024, 3, 9, 23));
}

TEST_F(TimeRangeTest, CustomPeriodWithoutStoredDaysIsTheYearUpToToday) {
    const auto days = TimeRange::customDays(context());
    EXPECT_EQ(days.to, local(2024, 5, 20));
    EXPECT_EQ(days.from, local(2023, 5, 20));
    const TimeRange custom = TimeRange::custom;
    // The two dates lie 366 days apart, and counting both ends adds one.
    EXPECT_EQ(custom.days(context()), 367);  // 2024 is a leap year; both ends count
    EXPECT_EQ(custom.bucket(context()), zelt::CalendarComponent::weekOfYear);
    EXPECT_EQ(custom.start(context()), local(2023, 5, 20));
    EXPECT_EQ(custom.endISO(context()), "2024-05-20");
}

TEST_F(TimeRangeTest, CustomPeriodReadsStoredDays) {
    // Reversed keys are read exchanged.
    defaults.set(TimeRange::customFromKey, "2024-05-10");
    defaults.set(TimeRange::customToKey, "2024-01-01");
    EXPECT_EQ(TimeRange::customDays(context()), (TimeRange::CustomDays{local(2024, 1, 1), local(2024, 5, 10)}));

    // Partial dates sit mid-period; an unreadable end falls back to today, the start to a year before the end.
    defaults.set(TimeRange::customFromKey, "2023");
    defaults.set(TimeRange::customToKey, "2023-04");
    // The start "2023" becomes 1 July and the end "2023-04" becomes 15 April. That puts them in
    // the wrong order, so they are exchanged as well.
    EXPECT_EQ(TimeRange::customDays(context()), (TimeRange::CustomDays{local(2023, 4, 15), local(2023, 7, 1)}));
    defaults.set(TimeRange::customFromKey, "garbage");
    defaults.set(TimeRange::customToKey, "garbage");
    EXPECT_EQ(TimeRange::customDays(context()), (TimeRange::CustomDays{local(2023, 5, 20), local(2024, 5, 20)}));
    EXPECT_EQ(defaults.string(TimeRange::customToKey), "garbage");  // not rewritten
}

TEST_F(TimeRangeTest, CustomBucketFollowsItsLength) {
    // The table sits on both sides of each limit: 100 days still use daily buckets and 400 still
    // use weekly ones.
    const struct {
        int days;
        zelt::CalendarComponent bucket;
    } cases[] = {
        {1, zelt::CalendarComponent::day},
        {100, zelt::CalendarComponent::day},
        {101, zelt::CalendarComponent::weekOfYear},
        {400, zelt::CalendarComponent::weekOfYear},
        {401, zelt::CalendarComponent::month},
    };
    // The day number may run past the end of January: day 101 of January 2024 is 10 April, which
    // makes a period of exactly 101 days with both ends counted.
    for (const auto& c : cases) {
        // From 1 January 2024 (winter time) across the change to summer time.
        TimeRange::setCustom(defaults, local(2024, 1, 1), *zelt::calendar::localMidnight(2024, 1, c.days));
        const TimeRange custom = TimeRange::custom;
        // The 101-day period loses an hour to summer time, so its ends lie 2399 hours apart
        // instead of 2400. Dividing by 24 and rounding down would give a day too few; the count
        // has to go by calendar days.
        EXPECT_EQ(custom.days(context()), c.days);
        EXPECT_EQ(custom.bucket(context()), c.bucket) << c.days;
    }
}

TEST_F(TimeRangeTest, SetCustomStoresDaysInOrderAndAlwaysANewStamp) {
    // The later day is passed first and both carry a time of day; what is stored is in order and
    // reduced to days.
    TimeRange::setCustom(defaults, local(2024, 5, 10, 18, 45), local(2024, 2, 3, 9));
    EXPECT_EQ(defaults.string(TimeRange::customFromKey), "2024-02-03");
    EXPECT_EQ(defaults.string(TimeRange::customToKey), "2024-05-10");
    const auto stamp = defaults.string(TimeRange::customStampKey);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size(), 36u);

    TimeRange::setCustom(defaults, local(2024, 2, 3), local(2024, 5, 10));
    EXPECT_EQ(defaults.string(TimeRange::customFromKey), "2024-02-03");
    // The same period was saved again and the stored days are unchanged, so the stamp is the only
    // sign of the second save.
    EXPECT_NE(defaults.string(TimeRange::customStampKey), stamp);
}

TEST_F(TimeRangeTest, CustomTextNamesTheYearOnceWithinOneYear) {
    TimeRange::setCustom(defaults, local(2024, 1, 10), local(2024, 5, 5));
    EXPECT_EQ(TimeRange::customText(context(), "en_GB"), "10 Jan \u2013 5 May 2024");
    EXPECT_EQ(TimeRange::customText(context(), "en_US"), "Jan 10 \u2013 May 5, 2024");
    // The phrase of a custom period is the same text, so the two must stay in step for a given
    // locale.
    EXPECT_EQ(TimeRange(TimeRange::custom).phrase(context(), "en_GB"), TimeRange::customText(context(), "en_GB"));

    // The two days are less than a month apart but in different years, so both years are written.
    TimeRange::setCustom(defaults, local(2023, 12, 10), local(2024, 1, 5));
    EXPECT_EQ(TimeRange::customText(context(), "en_GB"), "10 Dec 2023 \u2013 5 Jan 2024");
}

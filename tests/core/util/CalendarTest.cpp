#include <gtest/gtest.h>

#include <climits>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt {
namespace {

// The one partial-date rule, as the charts (calendar::partialDay) and the clinical lists
// (Clinical::day) both read it.
TEST(CalendarPartialDay, OneRuleForChartsAndClinicalLists) {
    const Date march5 = *calendar::localMidnight(2023, 3, 5);
    struct Case {
        const char* text;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {"2023", calendar::localMidnight(2023, 7, 1)},
        {"2023-03", calendar::localMidnight(2023, 3, 15)},
        {"2023-03-05", march5},
        {"2023-03-05T10:30:00", march5},
        {"2023-03-05 10:30", march5},  // a time after a space is not the day of the month
        {"2023-3-5", march5},
        {"unknown", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar::partialDay(c.text), c.expected) << c.text;
        EXPECT_EQ(Clinical::day(std::string(c.text)), c.expected) << c.text;
    }
}

// The clinical lists read dates on the same clock as the charts, so a day the charts can
// place (year 1, or far ahead) is a day to the lists too, not nothing or a wrapped date.
TEST(CalendarPartialDay, ClinicalListsReachAsFarAsTheCharts) {
    for (const char* text : {"0001-01-01", "1500-06-01", "3000-01-01"}) {
        ASSERT_TRUE(calendar::partialDay(text)) << text;
        EXPECT_EQ(Clinical::day(std::string(text)), calendar::partialDay(text)) << text;
    }
    EXPECT_EQ(calendar::isoDay(*Clinical::day(std::string("1500-06-01"))), "1500-06-01");
}

TEST(CalendarMonthsBefore, GoesBackWholeMonthsClampingTheDay) {
    EXPECT_EQ(calendar::monthsBefore(36, test::localTime(2024, 3, 15)), "2021-03-15");
    EXPECT_EQ(calendar::monthsBefore(1, test::localTime(2024, 3, 31)), "2024-02-29");
    EXPECT_EQ(calendar::monthsBefore(1, test::localTime(2023, 3, 31)), "2023-02-28");
    EXPECT_EQ(calendar::monthsBefore(4, test::localTime(2024, 1, 10)), "2023-09-10");
    EXPECT_EQ(calendar::monthsBefore(0, test::localTime(2024, 1, 10, 0, 30)), "2024-01-10");
    // Just after local midnight is still that local day, not the UTC one.
    EXPECT_EQ(calendar::isoDay(test::localTime(2024, 7, 1, 0, 30)), "2024-07-01");
}

TEST(CalendarAdding, AddsCalendarUnitsInLocalTime) {
    const Date start = *calendar::partialDay("2024-03-01");
    EXPECT_EQ(calendar::isoDay(*calendar::adding(start, 10, CalendarUnit::day)), "2024-03-11");
    EXPECT_EQ(calendar::isoDay(*calendar::adding(start, 2, CalendarUnit::week)), "2024-03-15");
    EXPECT_EQ(calendar::isoDay(*calendar::adding(start, 1, CalendarUnit::month)), "2024-04-01");
    EXPECT_EQ(calendar::isoDay(*calendar::adding(*calendar::partialDay("2024-01-31"), 1, CalendarUnit::month)), "2024-02-29");
    // Across the change to summer time the day count still holds.
    EXPECT_EQ(calendar::isoDay(*calendar::adding(*calendar::partialDay("2024-03-30"), 1, CalendarUnit::day)), "2024-03-31");
    EXPECT_EQ(calendar::adding(start, 100000000000LL, CalendarUnit::day), std::nullopt);
    EXPECT_EQ(calendar::adding(start, LLONG_MAX, CalendarUnit::month), std::nullopt);
    EXPECT_EQ(calendar::adding(start, LLONG_MAX, CalendarUnit::week), std::nullopt);
}

// The days-from-civil rule takes the fields as they are: an out-of-range month or day runs on.
TEST(CalendarDaysFromCivil, CountsDaysFrom1970) {
    EXPECT_EQ(calendar::daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(calendar::daysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(calendar::daysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(calendar::daysFromCivil(2024, 2, 29), 19782);
    EXPECT_EQ(calendar::daysFromCivil(1, 1, 1), -719162);
    EXPECT_EQ(calendar::daysFromCivil(2023, 13, 1), calendar::daysFromCivil(2024, 1, 1));
    EXPECT_EQ(calendar::daysFromCivil(2024, 1, 32), calendar::daysFromCivil(2024, 2, 1));
}

TEST(CalendarMonthNames, FullAndAbbreviatedForMonthsOneToTwelveOnly) {
    EXPECT_EQ(calendar::monthName(1), "January");
    EXPECT_EQ(calendar::monthName(12), "December");
    EXPECT_EQ(calendar::monthAbbreviation(9), "Sep");
    EXPECT_EQ(calendar::monthAbbreviation(5), "May");
    for (int month : {0, 13, -1}) {
        EXPECT_EQ(calendar::monthName(month), "") << month;
        EXPECT_EQ(calendar::monthAbbreviation(month), "") << month;
    }
}

}  // namespace
}  // namespace zelt

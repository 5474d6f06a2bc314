#include <gtest/gtest.h>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/util/Calendar.hpp"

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
        const auto clinical = Clinical::day(std::string(c.text));
        ASSERT_EQ(clinical.has_value(), c.expected.has_value()) << c.text;
        if (clinical) {
            EXPECT_EQ(std::chrono::time_point_cast<Date::duration>(*clinical), *c.expected) << c.text;
        }
    }
}

// The charts reach back to year 1; the clinical lists' instants cannot, and say so with
// nothing rather than a wrapped-around date.
TEST(CalendarPartialDay, YearsOutsideTheClockGiveNoClinicalDay) {
    EXPECT_EQ(calendar::partialDay("0001-01-01"), calendar::localMidnight(1, 1, 1));
    EXPECT_EQ(Clinical::day(std::string("0001-01-01")), std::nullopt);
    EXPECT_EQ(Clinical::day(std::string("3000-01-01")), std::nullopt);
    EXPECT_TRUE(Clinical::day(std::string("2200-01-01")));
}

}  // namespace
}  // namespace zelt

#include <gtest/gtest.h>

#include "Zeltara/Shared/Fmt.hpp"
#include "tests/shared/TestDates.hpp"

using namespace zeltara;
using zeltara::test::local;

namespace {
// U+202F between digit groups, U+2212 as minus.
const std::string nb = "\u202F";
const std::string minus = "\u2212";
}  // namespace

TEST(Fmt, NumberDropsZerosAndGroupsDigits) {
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {3.0, "3"},          {3.10, "3.1"},        {3.14159, "3.14"}, {2.5, "2.5"},
        {999, "999"},        {1234567, "1" + nb + "234" + nb + "567"},
        {-1234.5, "-1" + nb + "234.5"},            {0.004, "0"},      {-0.004, "-0"},
        {1e12, "1" + nb + "000" + nb + "000" + nb + "000" + nb + "000"},
        {100.001, "100"},    {-0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt::number(c.value), c.text) << c.value;
}

// Counted things (steps, beats) are whole; other units keep up to two decimals.
TEST(Fmt, MeasuredValuesTakeTheirUnitsDecimals) {
    // The unit decides the rounding: 12.5 flights become 13, while 128.33 mmHg keeps both
    // decimals. An empty unit is not a counted one, so 6.4 stays 6.4, and a counted value that
    // rounds to zero loses its minus.
    const struct {
        double value;
        const char* unit;
        std::string text;
    } cases[] = {
        {70.29, "bpm", "70"},           {7968.25, "steps", "7" + nb + "968"}, {12.5, "flights", "13"},
        {128.33, "mmHg", "128.33"},     {48.44, "ms", "48.44"},               {-0.4, "bpm", "0"},
        {70.29, "count/min", "70"},     {5.126, "mmol/L", "5.13"},            {1234.5, "kg", "1" + nb + "234.5"},
        {89, "mL/min/1.73 m\u00B2", "89"}, {6.4, "", "6.4"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt::measured(c.value, c.unit), c.text) << c.value << " " << c.unit;
    // The sign is chosen after the unit's rounding: 0.33 bpm rounds to 0 and gets the plus-minus
    // sign, while the same 0.33 in mmol/L survives as +0.33.
    EXPECT_EQ(Fmt::signedMeasured(0.33, "bpm"), "\u00B10");
    EXPECT_EQ(Fmt::signedMeasured(-2.6, "bpm"), minus + "3");
    EXPECT_EQ(Fmt::signedMeasured(0.33, "mmol/L"), "+0.33");
}

// Zero takes the plural. Without a third argument the plural is the singular plus "s"; with one,
// that word is used as given.
TEST(Fmt, CountedGroupsDigitsAndTakesTheSingularForOne) {
    EXPECT_EQ(Fmt::counted(1, "message"), "1 message");
    EXPECT_EQ(Fmt::counted(0, "message"), "0 messages");
    EXPECT_EQ(Fmt::counted(12345, "entry", "entries"), "12" + nb + "345 entries");
}

// Grouping covers the integer digits after an optional minus and stops at the point, so the 678 in
// 12345.678 stays whole. Text that already has separators, a leading plus or no integer digits
// comes back as it was.
TEST(Fmt, GroupedOnlyTouchesPlainIntegerDigits) {
    EXPECT_EQ(Fmt::grouped("12345.678"), "12" + nb + "345.678");
    EXPECT_EQ(Fmt::grouped(minus + "1234"), minus + "1" + nb + "234");
    EXPECT_EQ(Fmt::grouped("1234."), "1" + nb + "234.");
    for (const char* unchanged : {"1,234", "+1234", "abc", "123", ".5", "", "-"}) {
        EXPECT_EQ(Fmt::grouped(unchanged), unchanged);
    }
}

TEST(Fmt, SignedRoundsToTwoDecimalsWithItsOwnSigns) {
    EXPECT_EQ(Fmt::signedText(0.004), "\u00B10");
    EXPECT_EQ(Fmt::signedText(-0.004), "\u00B10");
    EXPECT_EQ(Fmt::signedText(2.5), "+2.5");
    EXPECT_EQ(Fmt::signedText(-1234.567), minus + "1" + nb + "234.57");
    EXPECT_EQ(Fmt::signedText(0.005), "+0.01");  // half away from zero
}

// From 10,000 upwards by magnitude, values are divided by 1,000 and keep at most one decimal:
// 15250 gives 15.25, shown as 15.3K. The threshold looks at the unrounded value, so 9999.9996 is
// still written in full although it rounds to 10,000.
TEST(Fmt, AxisShortensFromTenThousand) {
    EXPECT_EQ(Fmt::axis(10000), "10K");
    EXPECT_EQ(Fmt::axis(15250), "15.3K");
    EXPECT_EQ(Fmt::axis(-20000), "-20K");
    EXPECT_EQ(Fmt::axis(9999.9996), "10" + nb + "000");
    EXPECT_EQ(Fmt::axis(0.1234), "0.12");
}

TEST(Fmt, DateOfPartialAndFullStoredDates) {
    const struct {
        std::optional<std::string> stored;
        std::string text;
    } cases[] = {
        {std::nullopt, "Undated"},
        {"", "Undated"},
        {"2024", "2024"},
        {"2024-13", "2024-13"},
        {"2024-03", "Mar 2024"},
        {"2024-03-05", "5 Mar 2024"},
        {"2024-3-5", "5 Mar 2024"},
        {"2024-12-31", "31 Dec 2024"},
        // A time after the day does not make the day unreadable.
        {"2024-03-05T07:30", "5 Mar 2024"},
        {"2024-03-05T07:40:00+01:00", "5 Mar 2024"},
        {"2024-03-xx", "0 Mar 2024"},
        {"03.04.2023", "03.04.2023"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt::date(c.stored), c.text) << c.stored.value_or("<none>");
}

// A bare year lands on 1 July and a bare month on the 15th. A time after the day is dropped, so a
// full date is local midnight.
TEST(Fmt, ChartDatePlacesPartialDatesMidPeriod) {
    EXPECT_EQ(Fmt::chartDate("2024"), local(2024, 7, 1));
    EXPECT_EQ(Fmt::chartDate("2024-03"), local(2024, 3, 15));
    EXPECT_EQ(Fmt::chartDate("2024-03-05"), local(2024, 3, 5));
    EXPECT_EQ(Fmt::chartDate("2024-03-05T10:00"), local(2024, 3, 5));
    // Summer time: still local midnight.
    EXPECT_EQ(Fmt::chartDate("2024-07-05"), local(2024, 7, 5));
    // A day past the month's end rolls over instead of being refused: February 2024 has 29 days,
    // so the 30th is 1 March.
    EXPECT_EQ(Fmt::chartDate("2024-02-30"), local(2024, 3, 1));
    EXPECT_EQ(Fmt::chartDate("abc"), std::nullopt);
    EXPECT_EQ(Fmt::chartDate(std::nullopt), std::nullopt);
    EXPECT_EQ(Fmt::chartDate("99999999999999999999"), std::nullopt);
    // Years beyond what an instant holds give no date rather than an overflow.
    EXPECT_EQ(Fmt::chartDate("999999-01-01"), std::nullopt);
    // The year is ordinary here, but 3,000,000 months are 250,000 years, so the month alone must
    // not overflow the date either.
    EXPECT_EQ(Fmt::chartDate("2024-3000000"), std::nullopt);
    EXPECT_EQ(Fmt::chartDate("0001-01-01"), local(1, 1, 1));
}

// A plain "count" says nothing about what was counted, so the type identifier picks the word, and
// an unknown type gives none. Without a stored unit the result is empty even for a known type.
TEST(Fmt, UnitsOfAppleHealth) {
    EXPECT_EQ(Fmt::unit("count", "HKQuantityTypeIdentifierStepCount"), "steps");
    EXPECT_EQ(Fmt::unit("count", "HKQuantityTypeIdentifierFlightsClimbed"), "flights");
    EXPECT_EQ(Fmt::unit("count", "HKQuantityTypeIdentifierOther"), "");
    EXPECT_EQ(Fmt::unit("count/min", ""), "bpm");
    EXPECT_EQ(Fmt::unit("hr", ""), "h");
    EXPECT_EQ(Fmt::unit("kg", ""), "kg");
    EXPECT_EQ(Fmt::unit(std::nullopt, "HKQuantityTypeIdentifierStepCount"), "");
}

// Codes are accepted as JSON numbers or as strings holding them, and the parts found are joined by
// a middle dot. An unknown test type is shown with its raw value.
TEST(Fmt, HealthContextFromMetadata) {
    EXPECT_EQ(Fmt::healthContext(R"({"HKBloodGlucoseMealTime":1,"HKWasUserEntered":"1"})"),
              "Before meal \u00B7 entered manually");
    EXPECT_EQ(Fmt::healthContext(R"({"HKBloodGlucoseMealTime":"2"})"), "After meal");
    EXPECT_EQ(Fmt::healthContext(R"({"HKVO2MaxTestType":3})"), "Test type 3");
    EXPECT_EQ(Fmt::healthContext(R"({"HKVO2MaxTestType":"2"})"), "Estimated from workouts");
    EXPECT_EQ(Fmt::healthContext("{}"), std::nullopt);
    EXPECT_EQ(Fmt::healthContext("[1]"), std::nullopt);
    EXPECT_EQ(Fmt::healthContext("not json"), std::nullopt);
    EXPECT_EQ(Fmt::healthContext(std::string("{\"a\":\"\xFF\"}")), std::nullopt);
    EXPECT_EQ(Fmt::healthContext(std::nullopt), std::nullopt);
    // Hostile nesting is refused rather than written out recursively.
    const std::string deep(100'000, '[');
    // The brackets balance, so this is well-formed JSON and only its depth can rule it out; the
    // shallow array below is still written out.
    EXPECT_EQ(Fmt::healthContext(R"({"HKVO2MaxTestType":)" + deep + std::string(deep.size(), ']') + "}"), std::nullopt);
    EXPECT_EQ(Fmt::healthContext(R"({"HKVO2MaxTestType":[1]})"), "Test type [1]");
}

// Codes match in lower case only; others are shown in capitals, which is why "SK" stays "SK"
// instead of becoming Slovak.
TEST(Fmt, LanguageNames) {
    EXPECT_EQ(Fmt::language("sk"), "Slovak");
    EXPECT_EQ(Fmt::language("hu"), "Hungarian");
    EXPECT_EQ(Fmt::language("fr"), "FR");
    EXPECT_EQ(Fmt::language("SK"), "SK");
    EXPECT_EQ(Fmt::language(std::nullopt), "\u2014");
}

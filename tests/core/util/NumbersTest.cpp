/*
 * Checks turning doubles into text and strict parsing of text into numbers, with tables of cases
 * where a failure prints the text concerned. The shortest form has to parse back to the very same
 * double, which ties the two directions together.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ZeltCore/util/Numbers.hpp"

using namespace zelt::numbers;

TEST(Numbers, ShortestReadsBackAndKeepsPointZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {7.0, "7.0"}, {-3.5, "-3.5"}, {0.1, "0.1"}, {0.0, "0.0"}, {5.55, "5.55"},
        {1e20, "1e+20"}, {1.5e-7, "1.5e-07"}, {123456.0, "123456.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortest(c.value), c.text) << c.text;
        EXPECT_EQ(parseDouble(shortest(c.value)), c.value) << c.text;
    }
    // The trimmed form drops only a bare ".0": 7.25 keeps its decimals.
    EXPECT_EQ(shortestTrimmed(7.0), "7");
    EXPECT_EQ(shortestTrimmed(7.25), "7.25");
}

TEST(Numbers, FixedRoundsHalfAwayFromZero) {
    // Rounding half to even would give "2" here.
    EXPECT_EQ(fixed(2.5, 0), "3");
    EXPECT_EQ(fixed(-2.5, 0), "-3");
    EXPECT_EQ(fixed(5.4945, 1), "5.5");
    // The tenths round to zero, and the minus sign goes with them.
    EXPECT_EQ(fixed(-0.04, 1), "0.0");
}

TEST(Numbers, StrictParsing) {
    const struct {
        const char* text;
        std::optional<std::int64_t> integer;
        std::optional<double> real;
    } cases[] = {
        {"+7", 7, 7.0},
        {"-12", -12, -12.0},
        {" 7", std::nullopt, std::nullopt},
        {"7 ", std::nullopt, std::nullopt},
        {"7.0", std::nullopt, 7.0},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, 1e20},
        {"2.5e3", std::nullopt, 2500.0},
        {"abc", std::nullopt, std::nullopt},
        {"3,5", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Twenty nines exceed the 64-bit maximum of about 9.2e18, so the integer is refused, while
        // the nearest double is 1e20.
        EXPECT_EQ(parseInteger(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(parseDouble(c.text), c.real) << '"' << c.text << '"';
    }
}

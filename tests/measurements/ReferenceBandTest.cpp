/*
 * Pins how a printed reference range becomes a pair of optional bounds, and how a band is written
 * back as text. One table drives the parser through intervals, one-sided limits and texts that
 * must yield no bounds; a second test checks the wording for each combination of present and
 * absent bounds.
 */
#include <gtest/gtest.h>

#include "Zeltara/Measurements/ReferenceBand.hpp"

using zeltara::ReferenceBand;
using Bounds = ReferenceBand::Bounds;

// A comma is read as a decimal mark, so "1,000-2,000" gives 1 to 2. The lower end must be strictly
// below the upper one, which is why "5-5" gives nothing.
TEST(ReferenceBand, ParsesIntervalsAndOneSidedBounds) {
    const struct {
        std::optional<std::string> text;
        // Empty means the text gave no bounds, which is not the same as Bounds with one side
        // missing.
        std::optional<Bounds> bounds;
    } cases[] = {
        {"3.5 - 5.0", Bounds{3.5, 5.0}},
        {"3,5\u20135,0", Bounds{3.5, 5.0}},
        {"3.5\u20145.0", Bounds{3.5, 5.0}},
        {"3.5to5.0", Bounds{3.5, 5.0}},
        {"4 to 6", Bounds{4, 6}},
        {"\t 4-6 ", Bounds{4, 6}},
        {"1,000-2,000", Bounds{1, 2}},
        {"<5,2", Bounds{std::nullopt, 5.2}},
        {"<5", Bounds{std::nullopt, 5}},
        {"<= 5", Bounds{std::nullopt, 5}},
        {"\u2264 5.5", Bounds{std::nullopt, 5.5}},
        {"\u2265 60", Bounds{60, std::nullopt}},
        {">= 40", Bounds{40, std::nullopt}},
        {"\u22651", Bounds{1, std::nullopt}},
        {">0.5", Bounds{0.5, std::nullopt}},
        // Anything but the two plain shapes reads as no bounds.
        {"4 TO 6", std::nullopt},
        {"5-3", std::nullopt},
        {"5-5", std::nullopt},
        {"3.5-5.0 mmol/L", std::nullopt},
        {"-1-2", std::nullopt},
        {"5", std::nullopt},
        {"negative", std::nullopt},
        {"< 5 or > 9", std::nullopt},
        {"3.5-5.0\n", std::nullopt},
        {"3.5 -\n5.0", std::nullopt},
        {"<5\n", std::nullopt},
        {"", std::nullopt},
        {"  \t ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReferenceBand::parse(c.text), c.bounds) << c.text.value_or("<none>");
    }
}

TEST(ReferenceBand, TextOfBounds) {
    EXPECT_EQ((ReferenceBand{3.5, 5, "", false}.text()), "3.5\u20135");
    EXPECT_EQ((ReferenceBand{std::nullopt, 200, "", false}.text()), "below 200");
    EXPECT_EQ((ReferenceBand{40, std::nullopt, "", false}.text()), "above 40");
    EXPECT_EQ((ReferenceBand{std::nullopt, std::nullopt, "", false}.text()), "");
    // Thousands are grouped with a narrow no-break space, and the fraction is kept.
    EXPECT_EQ((ReferenceBand{1000, 2000.5, "", false}.text()), "1\u202F000\u20132\u202F000.5");
}

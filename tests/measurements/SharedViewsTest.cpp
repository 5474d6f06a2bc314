/*
 * Checks three small helpers behind the charts: condensing a series into a limited number of
 * averages, resolving a color for the light or dark appearance, and comparing and hashing chart
 * annotations. The tests share no state.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Zeltara/Measurements/ChartAnnotation.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Measurements/Sparkline.hpp"
#include "tests/shared/TestDates.hpp"

using namespace zeltara;

TEST(Sparkline, CondenseIntoNearlyEqualSegments) {
    std::vector<double> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(i);
    // Segments of 2, 3, 2 and 3 values starting at 0, 2, 5 and 7.
    EXPECT_EQ(Sparkline::condense(ten, 4), (std::vector<double>{0.5, 3, 5.5, 8}));
    // A series shorter than the limit comes back unpadded, and a limit of zero gives an empty
    // series.
    EXPECT_EQ(Sparkline::condense({1, 2, 3}, 28), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Sparkline::condense({1, 2, 3}, 0), std::vector<double>{});
    std::vector<double> pairs;
    for (int i = 0; i < 56; ++i) pairs.push_back(i);
    // 56 values in 28 segments make pairs: 0 and 1 average to 0.5, 54 and 55 to 54.5.
    const auto condensed = Sparkline::condense(pairs, 28);
    ASSERT_EQ(condensed.size(), 28u);
    EXPECT_EQ(condensed[0], 0.5);
    EXPECT_EQ(condensed[27], 54.5);
}

TEST(Color, ResolvesByAppearance) {
    EXPECT_EQ(SeriesColor::documents.rgb(Appearance::light), 0x2A78D6u);
    EXPECT_EQ(SeriesColor::documents.rgb(Appearance::dark), 0x3987E5u);
    EXPECT_EQ(SeriesColor::appleHealth.rgb(Appearance::dark), 0xD95926u);
    EXPECT_EQ(Color(0xFF123456, 0x01ABCDEF), Color(0x123456, 0xABCDEF));  // top byte ignored
}

TEST(ChartAnnotation, EqualityAndHashCoverEveryField) {
    const ChartAnnotation a{"med-metformin", test::local(2024, 3, 5), "Metformin started", "pills", "doc1", 2, std::nullopt};
    ChartAnnotation noPage = a;
    noPage.page = std::nullopt;
    ChartAnnotation relabelled = a;
    relabelled.label = "Metformin";
    EXPECT_NE(a, noPage);
    EXPECT_NE(a, relabelled);
    EXPECT_EQ(a.id, relabelled.id);

    const std::hash<ChartAnnotation> hash;
    // Only equal annotations are required to hash alike; different ones may collide, so no
    // inequality of hashes is asserted.
    EXPECT_EQ(hash(a), hash(ChartAnnotation(a)));
    const std::unordered_set<ChartAnnotation> set{a, noPage, relabelled, a};
    // The second a is dropped as a duplicate, while the two variants stay although they share its
    // id.
    EXPECT_EQ(set.size(), 3u);
}

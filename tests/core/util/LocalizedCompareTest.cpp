/*
 * Checks the name order: digit runs compare by value, so 2 precedes 10, and letter case decides
 * only between otherwise equal names.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ZeltCore/util/LocalizedCompare.hpp"

using namespace zelt::text;

TEST(LocalizedCompare, NumbersByValueAndCaseOnlyBreaksTies) {
    std::vector<std::string> names{"img10.png", "Zebra.png", "img2.png", "Img1.png", "apple.png", "img2.PNG"};
    std::sort(names.begin(), names.end(), LocalizedStandardLess{});
    EXPECT_EQ(names, (std::vector<std::string>{"apple.png", "Img1.png", "img2.png", "img2.PNG", "img10.png", "Zebra.png"}));
    EXPECT_LT(localizedStandardCompare("CD 2", "CD 10"), 0);
    EXPECT_NE(localizedStandardCompare("a", "A"), 0);
    // An "e" with a combining accent equals the single composed letter.
    EXPECT_EQ(localizedStandardCompare("e\xCC\x81", "\xC3\xA9"), 0);
    EXPECT_LT(localizedStandardCompare("\xC3\xA9", "f"), 0);
}

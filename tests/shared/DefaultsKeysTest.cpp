/*
 * Pins how stored preference text is read as a flag or a string, and when a key's own default
 * answers instead.
 */
#include <gtest/gtest.h>

#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"

namespace {

using namespace zeltara;

TEST(DefaultsKeys, FlagsReadTheStoredTextElseTheDefault) {
    // Case and surrounding white space are ignored, but the rest must match as a whole: "yes
    // please" is false although it begins with a true word, and "2" is false although it is a
    // non-zero number.
    const std::pair<const char*, bool> texts[]{
        {"1", true},  {"true", true}, {"YES", true},  {" True\n", true}, {"0", false},
        {"no", false}, {"", false},   {"2", false},   {"yes please", false},
    };
    for (const auto& [text, flag] : texts) EXPECT_EQ(isTrueText(text), flag) << text;

    InMemoryUserDefaults defaults;
    // Nothing stored: the defaults of the keys.
    EXPECT_TRUE(flagOf(defaults, keys::askShowHistory));
    EXPECT_FALSE(flagOf(defaults, keys::sidebarHidden));
    EXPECT_EQ(textOf(defaults, keys::labsRange), "All");
    EXPECT_EQ(textOf(defaults, keys::lastSection), "");
    // Stored values win, also where they say the opposite of the default.
    defaults.set(keys::askShowHistory.name, "0");
    defaults.set(keys::labsRange.name, "3M");
    EXPECT_FALSE(flagOf(defaults, keys::askShowHistory));
    EXPECT_EQ(textOf(defaults, keys::labsRange), "3M");
}

}  // namespace

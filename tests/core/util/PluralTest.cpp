/*
 * Checks how a count chooses between singular and plural and how the two are joined into one
 * phrase. An empty plural in the table means the singular with an "s" added.
 */
#include <gtest/gtest.h>

#include "ZeltCore/util/Plural.hpp"

using namespace zelt::text;

TEST(Plural, OneTakesTheSingularEveryOtherCountThePlural) {
    const struct {
        std::int64_t count;
        const char* singular;
        const char* plural;
        const char* text;
    } cases[] = {
        {0, "file", "", "0 files"},
        {1, "file", "", "1 file"},
        {2, "file", "", "2 files"},
        {-1, "day", "", "-1 day"},
        {1, "entry", "entries", "1 entry"},
        {12, "entry", "entries", "12 entries"},
        {1, "series", "series", "1 series"},
        {3, "imaging study", "imaging studies", "3 imaging studies"},
        {1000000, "year", "", "1000000 years"},
    };
    for (const auto& c : cases) {
        // The sign plays no part for one: -1 gives "-1 day", while 0 gives "0 files".
        EXPECT_EQ(counted(c.count, c.singular, c.plural), c.text) << c.text;
    }
    EXPECT_EQ(plural(1, "message"), "message");
    EXPECT_EQ(plural(7, "message"), "messages");
    // The number is shown as the text passed in, here with a narrow no-break space; 12345 only
    // picks the form.
    EXPECT_EQ(counted("12\u202F345", 12345, "record"), "12\u202F345 records");
    EXPECT_EQ(counted("1", 1, "record"), "1 record");
}

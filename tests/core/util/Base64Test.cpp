/*
 * Checks Base64 both ways, including strict refusal of malformed text.
 */
#include "ZeltCore/util/Base64.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

TEST(Base64, RoundTripsEveryLengthOfPadding) {
    for (const std::string& bytes : {std::string(), std::string("\x00", 1), std::string("ab"), std::string("\xff\xfe\xfd")}) {
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    }
    // "š" takes two bytes, so 11 bytes give 16 characters with one "=".
    EXPECT_EQ(base64Encode("Vyšetrenie"), "VnnFoWV0cmVuaWU=");
}

TEST(Base64, RejectsWhatIsNotStrictBase64) {
    // "AB=C" has data after padding.
    for (const char* text : {"AAE", "AA*=", "A===", "AB=C", "AA==AAAA", "AAE=\n", "AAE= ", "===="}) {
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace zelt

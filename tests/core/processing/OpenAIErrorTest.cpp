/*
 * Checks the messages that OpenAIError's factory functions build, first with short texts and then
 * with ones long enough to be shortened, where what() and payload() part ways.
 */
#include "ZeltCore/processing/OpenAIError.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zelt {
namespace {

std::string repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(OpenAIErrorTest, Descriptions) {
    EXPECT_STREQ(OpenAIError::http(429, "slow down").what(), "OpenAI HTTP 429: slow down");
    EXPECT_STREQ(OpenAIError::http(0, "").what(), "OpenAI HTTP 0: ");
    EXPECT_STREQ(OpenAIError::badResponse("empty output").what(), "Unexpected OpenAI response: empty output");
    EXPECT_STREQ(OpenAIError::incomplete("max_output_tokens").what(), "OpenAI response incomplete: max_output_tokens");
    EXPECT_STREQ(OpenAIError::missingKey().what(), "No OpenAI API key. Add one in Settings (or `zelt set-key`).");
}

TEST(OpenAIErrorTest, LongTextsAreCutAfter500CharactersNotBytes) {
    const std::string body = repeat("x", 100) + repeat("\u010d", 500);  // "č" is two bytes
    const OpenAIError error = OpenAIError::http(500, body);
    // The body holds 600 characters in 1,100 bytes. The message keeps 100 + 400 = 500 characters,
    // where a cut at 500 bytes would leave only 200 of the two-byte letters. payload() still
    // returns the whole body.
    EXPECT_EQ(error.what(), "OpenAI HTTP 500: " + repeat("x", 100) + repeat("\u010d", 400));
    EXPECT_EQ(error.payload(), body);
    EXPECT_EQ(error.status(), 500);
    EXPECT_EQ(error.kind(), OpenAIError::Kind::http);

    // A flag is one character of two code points; the cut never splits it.
    const std::string flags = repeat("\U0001F1F8\U0001F1F0", 501);
    // Counting code points would keep 250 flags, not 500.
    EXPECT_EQ(OpenAIError::badResponse(flags).what(),
              "Unexpected OpenAI response: " + repeat("\U0001F1F8\U0001F1F0", 500));

    // An incomplete reason has no such limit: 700 characters come through whole.
    const std::string reason = repeat("r", 700);
    EXPECT_EQ(OpenAIError::incomplete(reason).what(), "OpenAI response incomplete: " + reason);
}

}  // namespace
}  // namespace zelt

/*
 * Checks the Unicode text helpers on UTF-8 strings: normalising, changing case, counting and
 * cutting by grapheme, regex search, splitting and trimming. Many expectations use accented
 * letters or combining marks, where bytes, code points and perceived characters differ in number.
 * Similar helpers are set against inputs that tell them apart, such as splitting with and without
 * empty pieces.
 */
#include <gtest/gtest.h>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

using namespace zelt::text;

TEST(Text, NormalisationAndCase) {
    EXPECT_EQ(nfc("e\xCC\x81"), "\xC3\xA9");  // e + combining acute → é
    EXPECT_EQ(lower("VYŠETRENIE Č"), "vyšetrenie č");
    EXPECT_EQ(upper("očkovanie"), "OČKOVANIE");
    EXPECT_EQ(fold("Vyšetrenie"), fold("VYSETRENIE"));
    EXPECT_EQ(fold("Straße"), "strasse");
    // With these flags the capital O survives and only the caron is removed.
    EXPECT_EQ(fold("Očkovanie", false, true), "Ockovanie");
}

TEST(Text, GraphemesAreNeverSplit) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman
    // Sixteen bytes but four graphemes: "a", the 11-byte joined emoji, the 3-byte "e" with its
    // accent, and "z".
    const std::string text = "a" + family + "e\xCC\x81" + "z";
    EXPECT_EQ(graphemeCount(text), 4u);
    EXPECT_EQ(graphemePrefix(text, 2), "a" + family);
    EXPECT_EQ(graphemePrefix(text, 3), "a" + family + "e\xCC\x81");
    EXPECT_EQ(graphemePrefix(text, 10), text);
    EXPECT_EQ(graphemePrefix(text, 0), "");
    EXPECT_EQ(graphemeCount(""), 0u);
    // Plain ASCII counts byte by byte, except the CR LF pair, which is one grapheme.
    EXPECT_EQ(graphemeCount("2024-03-05T07:40"), 16u);
    EXPECT_EQ(graphemePrefix("2024-03-05", 4), "2024");
    EXPECT_EQ(graphemePrefix("abc", 9), "abc");
    EXPECT_EQ(graphemeCount("a\r\nb"), 3u);
    EXPECT_EQ(graphemePrefix("a\r\nb", 2), "a\r\n");
}

TEST(Text, InvalidUTF8IsReplaced) {
    EXPECT_TRUE(isValidUTF8("žltý"));
    // C3 opens a two-byte sequence, and its second byte is absent.
    EXPECT_FALSE(isValidUTF8("a\xC3"));
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(toValidUTF8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(Text, CodePointOrderAfterNFC) {
    // The decomposed and the composed letter are both U+00E9 after NFC, hence equal.
    EXPECT_EQ(compareCodePoints("e\xCC\x81", "\xC3\xA9"), 0);
    EXPECT_LT(compareCodePoints("Z", "a"), 0);
    // U+00E9 lies above "z" (U+007A), so this is not dictionary order.
    EXPECT_GT(compareCodePoints("\xC3\xA9", "z"), 0);
}

TEST(Text, RegexSearchUsesByteOffsetsAndLookBehind) {
    const Regex date(R"((?<!\d)(\d{4})-(\d{2})(?!\d))");
    // The two accented letters put the match at byte 12 but character 10; mixing up the units
    // would cut the groups in the wrong place.
    const auto match = date.firstMatch("Správa č. 2024-03 x");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group(0), "2024-03");
    EXPECT_EQ(match->group(1), "2024");
    // "2024" has a digit before it, and "1202" is followed by "4" instead of a hyphen, so neither
    // start matches.
    EXPECT_FALSE(date.search("12024-03"));

    // The flag ignores case beyond ASCII too, so the capital "Š" is also found.
    const Regex word("ša", true);
    EXPECT_EQ(word.allMatches("Šatka, šatník").size(), 2u);
    EXPECT_EQ(Regex("(\\d+)").replaceAll("a1b22", "<$1>"), "a<1>b<22>");
    EXPECT_THROW(Regex("("), std::invalid_argument);
}

TEST(Text, Trim) {
    EXPECT_EQ(trim("\u00A0 text\n\t"), "text");
    EXPECT_EQ(trim("   "), "");
}

TEST(Strings, SplitDropsEmptyPiecesAndAnEmptySeparatorSplitsNothing) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(split("/a//b/", "/"), (Pieces{"a", "b"}));
    EXPECT_EQ(split("a - b", " - "), (Pieces{"a", "b"}));
    EXPECT_EQ(split("abc", ""), (Pieces{"abc"}));
    // The one piece would be empty and is dropped, unlike in splitKeepingEmpty, which returns it.
    EXPECT_EQ(split("", ""), Pieces{});
}

// Blanks are the tab and the space separators; line breaks and invalid bytes are text.
TEST(Strings, TrimBlanksAndASCIILowerCase) {
    EXPECT_EQ(zelt::text::trimBlanks("\t\u00A0 a b\u3000 "), "a b");
    EXPECT_EQ(zelt::text::trimBlanks(" \na\n "), "\na\n");
    EXPECT_EQ(zelt::text::trimBlanks(" \xFF "), "\xFF");
    EXPECT_EQ(zelt::text::trimBlanks(" \t "), "");
    EXPECT_TRUE(zelt::text::isBlank(U'\u2009'));
    EXPECT_FALSE(zelt::text::isBlank(U'\n'));
    // Only A to Z change; "Č" stays a capital.
    EXPECT_EQ(zelt::text::asciiLower("ČAJ Tea"), "Čaj tea");
}

TEST(Text, PiecesAndSlicesTheScreensUse) {
    EXPECT_EQ(zelt::text::splitKeepingEmpty("a||b|", '|'), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(zelt::text::splitKeepingEmpty("", '|'), (std::vector<std::string>{""}));
    // The newline ends the trimming from the right, so the tab and space before it stay.
    EXPECT_EQ(zelt::text::trimSpacesAndTabs(" \t a b\t \n"), "a b\t \n");
    // Slices count user-perceived characters: "e" with a combining acute is one.
    EXPECT_EQ(zelt::text::graphemeSlice("2024-03-05T07:40", 11, 5), "07:40");
    EXPECT_EQ(zelt::text::graphemeSlice("ae\u0301bc", 1, 2), "e\u0301b");
    EXPECT_EQ(zelt::text::graphemeSlice("abc", 5, 2), "");
    EXPECT_EQ(zelt::text::nilIfBlank(" \n\t "), std::nullopt);
    EXPECT_EQ(zelt::text::nilIfBlank(" x \n"), "x");
    EXPECT_EQ(zelt::text::lowerComposed("GLUKO\u0301ZA"), "glukóza");
    EXPECT_EQ(zelt::text::lowerComposed("Glucose BEFORE Lunch [mmol/L] 0-9"), "glucose before lunch [mmol/l] 0-9");
}

TEST(Text, NilIfBlankTrimsUnicodeWhiteSpaceAndLineBreaks) {
    EXPECT_EQ(zelt::text::nilIfBlank(" \n\t "), std::nullopt);
    EXPECT_EQ(zelt::text::nilIfBlank(""), std::nullopt);
    EXPECT_EQ(zelt::text::nilIfBlank("\u00A0 name.pdf \n"), std::string("name.pdf"));
}

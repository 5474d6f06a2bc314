/*
 * Checks the functions that take an export apart as text: attributes of a line, self-closing
 * elements, fingerprints, and dates. Most tests are tables or single calls from input to expected
 * output and share nothing. Damaged input is part of them: it yields what could be read, or the
 * text unchanged, rather than an error. Writing an instant with iso() also depends on the time
 * zone of the process.
 */
#include "ZeltCore/health/ExportText.hpp"

#include "ZeltCore/health/Attributes.hpp"

#include <gtest/gtest.h>

#include <map>

namespace zelt::health {
namespace {

using Map = std::map<std::string, std::string>;

// Reading stops at the first malformed attribute and keeps those before it, so an unquoted b=x
// also loses the c after it. A value ends at the quote that opened it, or at the end of the line,
// and a byte that is not UTF-8 becomes U+FFFD.
TEST(HealthExportText, ReadsTheAttributesOfOneLine) {
    const struct {
        std::string line;
        Map expected;
    } cases[] = {
        {R"(<Record type="A" value='1'/>)", {{"type", "A"}, {"value", "1"}}},
        {"<Record\ttype=\"A\"/>", {}},  // the element name ends at the first space only
        {"<Record", {}},
        {R"(<Me  a="x&lt;&gt;&quot;&apos;&amp;"/>)", {{"a", "x<>\"'&"}}},
        {R"(<Me a="&amp;lt;" b="&#169;"/>)", {{"a", "&lt;"}, {"b", "&#169;"}}},  // &amp; is decoded last
        {R"(<Me a="1" a="2"/>)", {{"a", "2"}}},
        {R"(<Me a="open to the end)", {{"a", "open to the end"}}},
        {R"(<Me a="1" b=)", {{"a", "1"}}},
        {R"(<Me a="1" b=x c="3"/>)", {{"a", "1"}}},
        {R"(<Me a="1" / b="2">)", {{"a", "1"}}},
        {"<Me a=\"caf\xff\"/>", {{"a", "caf\xEF\xBF\xBD"}}},
        {R"(<Me a="it's" b='say "hi"'/>)", {{"a", "it's"}, {"b", "say \"hi\""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(attributes(c.line), c.expected) << c.line;
}

TEST(HealthExportText, ReadsABoundedNumberOfAttributes) {
    // A hostile line of half a million attributes is read as far as the bound, and quickly.
    std::string line = R"(<Record type="A")";
    for (int i = 0; i < 500'000; ++i) line += " a" + std::to_string(i) + "=\"\"";
    line += R"( late="x"/>)";
    Attributes out;
    attributes(line, out);
    EXPECT_EQ(out.pairs().size(), Attributes::maxPairs);
    // "type" stands before the bound and survives, while "late" comes after it and is never
    // reached.
    EXPECT_EQ(out.get("type"), "A");
    EXPECT_FALSE(out.get("late"));
}

TEST(HealthExportText, TellsWhetherAnElementClosesItself) {
    const struct {
        // Spaces, tabs and a carriage return may follow the "/>", but a vertical tab may not, and
        // a bare "/>" without an element does not count.
        std::string line;
        bool closes;
    } cases[] = {
        {"<Record a=\"1\"/>", true},   {"<Record a=\"1\"/>\r", true}, {"<Record a=\"1\"/> \t", true},
        {"<Record a=\"1\">", false},   {"<Record a=\"1\"/>\v", false}, {"/>", false},
        {"", false},                   {"</Record>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSelfClosing(c.line), c.closes) << c.line;
}

TEST(HealthExportText, FingerprintsTextsWithASeparator) {
    // The literal ties the function to one algorithm; comparing calls with each other would not
    // notice a changed one.
    EXPECT_EQ(fingerprint({"abc"}), -281572266611363211);
    // Without a separator both sides would hash the same "abc".
    EXPECT_NE(fingerprint({"a", "bc"}), fingerprint({"ab", "c"}));
    EXPECT_NE(fingerprint({"a", "b"}), fingerprint({"b", "a"}));
    EXPECT_EQ(fingerprint({"a", "b"}), fingerprint({"a", "b"}));
}

TEST(HealthExportText, WritesExportDatesInISOForm) {
    EXPECT_EQ(isoString("2026-05-19 07:36:00 +0200"), "2026-05-19T07:36:00+02:00");
    EXPECT_EQ(isoString("2026-05-19 07:36:00 -0530 extra"), "2026-05-19T07:36:00-05:30");
    // An offset short of a digit leaves the whole text as it was.
    EXPECT_EQ(isoString("2026-05-19 07:36:00 +020"), "2026-05-19 07:36:00 +020");
    EXPECT_EQ(isoString("2026-05-19T07:36:00+02:00"), "2026-05-19T07:36:00+02:00");
    EXPECT_EQ(isoString(""), "");
    // The tests run in Europe/Bratislava.
    EXPECT_EQ(iso(Instant(std::chrono::seconds(1779168960))), "2026-05-19 07:36:00 +0200");
    // The offset belongs to the instant, not to the day the test runs: winter gives +0100, May
    // +0200.
    EXPECT_EQ(iso(Instant(std::chrono::seconds(1767225600))), "2026-01-01 01:00:00 +0100");
}

TEST(HealthExportText, ComparesExportDatesAsInstants) {
    // The same moment with two offsets is not newer, though its text sorts after.
    EXPECT_FALSE(isNewer("2026-05-19 08:36:00 +0300", "2026-05-19 07:36:00 +0200"));
    // A later moment whose text sorts before.
    EXPECT_TRUE(isNewer("2026-05-19 07:00:00 +0000", "2026-05-19 08:36:00 +0200"));
    EXPECT_FALSE(isNewer("2026-05-18 07:00:00 +0200", "2026-05-19 07:00:00 +0200"));
    // Unreadable dates fall back to their texts.
    EXPECT_TRUE(isNewer("2026-05-19 07:00:00 +0200", "2026-05-18"));
    // As texts, "2" sorts before "l", so the readable date is not the newer one.
    EXPECT_FALSE(isNewer("2026-05-19 07:00:00 +0200", "later"));
    EXPECT_FALSE(isNewer("", "2026-05-19T07:00:00+02:00"));
}

TEST(HealthExportText, FindsThePreviousDay) {
    EXPECT_EQ(previousDay("2026-03-01"), "2026-02-28");
    EXPECT_EQ(previousDay("2024-03-01"), "2024-02-29");
    EXPECT_EQ(previousDay("2026-01-01"), "2025-12-31");
    // Clocks in the test's zone go forward on 29 March 2026, so that day has 23 hours: 24 hours
    // back from midnight on the 30th would land on the 28th.
    EXPECT_EQ(previousDay("2026-03-30"), "2026-03-29");
    EXPECT_EQ(previousDay("not a day"), "not a day");
}

}  // namespace
}  // namespace zelt::health

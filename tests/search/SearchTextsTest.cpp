/*
 * Checks the text rules behind search: when a query is long enough to run, how results are
 * counted, named and read aloud, what an empty result says, and how past queries are kept. The
 * tests pass literal input to free functions and compare what comes back, so they share no state
 * and need no order. Recent searches travel as one newline-separated string, which remember
 * rewrites and parse splits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zeltara/Search/RecentSearches.hpp"
#include "Zeltara/Search/SearchTexts.hpp"

namespace zeltara {
namespace {

using namespace searchTexts;

TEST(SearchTexts, TwoCharactersAsTheUserSeesThemSearch) {
    struct Case {
        std::string query;
        bool searches;
    };
    // Length is counted in visible characters of the untrimmed query. An e with a combining accent
    // and a thumbs-up with a skin tone are two code points each but count as one, so neither
    // searches; the space in " c" does count.
    const Case cases[] = {{"", false},          {"c", false},         {"ch", true},       {" c", true},
                          {"e\u0301", false},   {"\u010Dš", true},    {"👍🏽", false},    {"👍🏽a", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(searchesAsTyped(c.query), c.searches) << c.query;
        EXPECT_EQ(face(c.query), c.searches ? Face::noMatch : Face::introduction) << c.query;
    }
}

TEST(SearchTexts, SummaryCountsPagesAndDocumentsAndMarksAFullResult) {
    EXPECT_EQ(summary(12, 12, 1), "12 matching pages in 1 document");
    EXPECT_EQ(summary(1, 1, 1), "1 matching page in 1 document");
    // The plus follows the second argument, not the page count: 200 adds it, 199 in the next line
    // does not.
    EXPECT_EQ(summary(143, 200, 40), "143+ matching pages in 40 documents");
    EXPECT_EQ(summary(199, 199, 3), "199 matching pages in 3 documents");
}

TEST(SearchTexts, MatchingPagesAreDistinctPagesOfEachDocument) {
    using zelt::DocumentSearch::Group;
    using zelt::DocumentSearch::Hit;
    const auto hit = [](std::int64_t page, std::string lang) {
        Hit one;
        one.page = page;
        one.lang = std::move(lang);
        return one;
    };
    // Page 1 of two documents is two pages; its translation and the title add none; a document
    // found by its title alone is one.
    const std::vector<Group> groups{
        {"a", "A", std::nullopt, "a.pdf", {hit(0, "meta"), hit(1, "sk"), hit(1, "en"), hit(3, "en")}},
        {"b", "B", std::nullopt, "b.pdf", {hit(1, "en")}},
        {"c", "C", std::nullopt, "c.pdf", {hit(0, "meta")}}};
    // Document a gives pages 1 and 3, b its own page 1, and c one for its title: 2 + 1 + 1 = 4.
    EXPECT_EQ(matchingPages(groups), 4u);
    EXPECT_EQ(matchingPages({}), 0u);
}

TEST(SearchTexts, HitPlaceKindAndWhatItReadsOut) {
    EXPECT_EQ(place(0), "title");
    EXPECT_EQ(place(-1), "title");
    EXPECT_EQ(place(4), "p.4");
    EXPECT_EQ(kind("en"), (Kind{"English", SystemColor::blue}));
    EXPECT_EQ(kind("meta"), (Kind{"summary", SystemColor::secondaryText}));
    EXPECT_EQ(kind("sk"), (Kind{"Slovak", SystemColor::purple}));
    EXPECT_EQ(kind("orig"), (Kind{"ORIG", SystemColor::purple}));
    // The markers are private-use characters; « and » are text and stay.
    EXPECT_EQ(accessibilityLabel("Krvný obraz", 2, "\uE000Hemoglobín\uE001 «v norme» \uE000"),
              "Krvný obraz, page 2: Hemoglobín «v norme» ");
    // Page 0 is read out as "title or summary", although place shortens it to "title".
    EXPECT_EQ(accessibilityLabel("Letter", 0, "\uE000knee\uE001"), "Letter, title or summary: knee");
}

TEST(SearchTexts, NoMatchTextsFollowTheLanguage) {
    EXPECT_EQ(noMatchTitle("zz"), "No matches for \u201Czz\u201D");
    EXPECT_EQ(noMatchDescription("all"), "Try another spelling, the Slovak or English word, or fewer words.");
    EXPECT_EQ(noMatchDescription("en"), "Nothing in the English text. Try \u201CAll text\u201D.");
    EXPECT_EQ(noMatchDescription("original"), "Nothing in the original-language text. Try \u201CAll text\u201D.");
    // With "all" there is no wider scope to switch to, so the offer appears for "en" but not here.
    EXPECT_FALSE(offersAllText("all"));
    EXPECT_TRUE(offersAllText("en"));
    EXPECT_EQ(assistantQuestion("cholesterol"), "What do my records say about cholesterol?");
    EXPECT_EQ(assistantButton("cholesterol"), "Ask the assistant about \u201Ccholesterol\u201D");
}

TEST(RecentSearches, EightNewestFirstWithoutCaseDuplicates) {
    struct Case {
        std::string stored;
        std::string query;
        // nullopt means the query was not kept, as when " a " trims to a single character.
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"", "chol", "chol"},
        // The same search in other letters replaces the old entry and moves to the front.
        {"knee\nchol\nferritin", "Chol", "Chol\nknee\nferritin"},
        {"\u017DELEZO\nknee", "železo", "železo\nknee"},
        // Trimmed of spaces and tabs; too short is not kept.
        {"knee", " \tmetformin\t ", "metformin\nknee"},
        {"knee", " a ", std::nullopt},
        {"knee", "", std::nullopt},
        // A ninth search drops the oldest.
        {"1a\n2a\n3a\n4a\n5a\n6a\n7a\n8a", "9a", "9a\n1a\n2a\n3a\n4a\n5a\n6a\n7a"},
        // A line break would split the entry when read back.
        {"", "two\nwords", "two words"},
    };
    for (const Case& c : cases) EXPECT_EQ(recentSearches::remember(c.stored, c.query), c.result) << c.query;
    // Blank lines yield no entry, so neither a doubled nor a trailing newline adds an empty
    // search.
    EXPECT_EQ(recentSearches::parse("a\n\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(recentSearches::parse("").empty());
}

}  // namespace
}  // namespace zeltara

#include <gtest/gtest.h>

#include "Zeltara/Ask/AnswerText.hpp"

namespace zeltara::ask {
namespace {

struct BodyCase {
    const char* name;
    std::string text;
    std::string body;
};

TEST(AnswerText, BodyEndsAtTheLastFollowUpHeading) {
    // A heading cuts at the start of a line, after marks such as ** or ##, and the line breaks
    // before it go too. With two headings the cut is at the second, so the first stays in the body
    // as text.
    const std::vector<BodyCase> cases = {
        {"no marker keeps the text untrimmed", "  **Bold** start.\n", "  **Bold** start.\n"},
        {"bold heading after a blank line", "LDL is **2.7 mmol/L**.\n\n**Follow-ups:**\n- What next?",
         "LDL is **2.7 mmol/L**."},
        {"a leading bold word keeps its marks", "**Good** news.\n**Follow-ups:** Why?", "**Good** news."},
        {"any letter case", "Answer.\n## FOLLOW-UPS:\n- a", "Answer."},
        {"the last heading wins", "A\nFollow-ups: x\nB\nfollow-ups: y", "A\nFollow-ups: x\nB"},
        {"a marker inside a sentence is text", "See the follow-ups: none here.", "See the follow-ups: none here."},
        {"only the heading", "Follow-ups: a | b", ""},
    };
    for (const BodyCase& c : cases) EXPECT_EQ(answerBody(c.text), c.body) << c.name;
}

struct SourcesCase {
    const char* name;
    std::string text;
    std::vector<SourceRef> sources;
};

TEST(AnswerText, SourcesAreTheFirstCitationOfEachDocument) {
    // A page that cannot be read drops only the page, not the document, while an empty identifier
    // drops the citation. A document's first citation settles its page: b is first cited without
    // one, so the later page=9 is not taken.
    const std::vector<SourcesCase> cases = {
        {"first page stays", "[a](zelt://doc/0123456789abcdef?page=3) and [b](zelt://doc/0123456789abcdef?page=5)",
         {{"0123456789abcdef", 3}}},
        {"no digits after page", "(zelt://doc/abc?page=)", {{"abc", std::nullopt}}},
        {"no page part", "zelt://doc/abc", {{"abc", std::nullopt}}},
        {"empty identifier", "zelt://doc/?page=2", {}},
        {"capital prefix", "ZELT://DOC/abc", {}},
        {"other scheme", "quorbel://doc/abc?page=1", {}},
        {"identifier ends at punctuation", "see zelt://doc/ab12).", {{"ab12", std::nullopt}}},
        {"letters of any script", "zelt://doc/čaj9?page=2", {{"čaj9", 2}}},
        {"page zero counts as none", "zelt://doc/a?page=0", {{"a", std::nullopt}}},
        {"non-ASCII digits give none", "zelt://doc/a?page=\u0663", {{"a", std::nullopt}}},
        {"overflow gives none", "zelt://doc/a?page=99999999999999999999", {{"a", std::nullopt}}},
        {"order of first citation", "zelt://doc/b zelt://doc/a?page=1 zelt://doc/b?page=9",
         {{"b", std::nullopt}, {"a", 1}}},
    };
    for (const SourcesCase& c : cases) EXPECT_EQ(sources(c.text), c.sources) << c.name;
}

TEST(AnswerText, PageNumbersBelowOneCountAsNone) {
    EXPECT_EQ(pageNumber("4"), 4);
    EXPECT_EQ(pageNumber("+2"), 2);
    EXPECT_EQ(pageNumber("0"), std::nullopt);
    EXPECT_EQ(pageNumber("-3"), std::nullopt);
    EXPECT_EQ(pageNumber("four"), std::nullopt);
    // The whole text has to be a number; leading digits alone do not count.
    EXPECT_EQ(pageNumber("2a"), std::nullopt);
    EXPECT_EQ(pageNumber(""), std::nullopt);
    // One more than the largest signed 64-bit number, so it gives none instead of wrapping to a
    // negative page.
    EXPECT_EQ(pageNumber("9223372036854775808"), std::nullopt);
}

}  // namespace
}  // namespace zeltara::ask

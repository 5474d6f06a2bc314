#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeltCore/library/DocumentSearch.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt::test {
namespace {

using DocumentSearch::Hit;

// Documents with their language and their indexed texts: (page, lang, text).
struct Indexed {
    DocumentRow document;
    std::string language;
    std::vector<std::tuple<int, std::string, std::string>> texts;
};

void index(FixtureLibrary& library, const std::vector<Indexed>& documents) {
    for (const Indexed& item : documents) {
        library.add(item.document);
        library.db().run("UPDATE documents SET language = ? WHERE id = ?", {item.language, item.document.id});
        for (const auto& [page, lang, text] : item.texts) {
            library.db().run("INSERT INTO search (doc_id, page, lang, text) VALUES (?, ?, ?, ?)",
                             {item.document.id, std::int64_t(page), lang, text});
        }
    }
}

std::vector<std::string> idsOf(const std::vector<DocumentSearch::Group>& groups) {
    std::vector<std::string> ids;
    for (const auto& group : groups) ids.push_back(group.id);
    return ids;
}

TEST(DocumentSearch, HitsComeWithMarkedSnippetsAndLeaveOutIgnoredDuplicateAndMissingDocuments) {
    FixtureLibrary library;
    index(library, {{{"a", "Labs/a.pdf", "Krvný obraz", "2024-05-01"}, "sk", {{1, "sk", "Hemoglobín v norme"}}},
                    {{"b", "Labs/b.pdf", "Ignored", "2024", "ignored"}, "sk", {{1, "sk", "hemoglobín"}}},
                    {{"c", "Labs/c.pdf", "Copy", "2024", "duplicate"}, "sk", {{1, "sk", "hemoglobín"}}},
                    {{"d", "Labs/d.pdf", "Deleted", "2024", "missing"}, "sk", {{1, "sk", "hemoglobín"}}}});

    // Accents are optional and a word beginning matches.
    const std::vector<Hit> hits = DocumentSearch::hits(library.db(), "hemo");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].docId, "a");
    EXPECT_EQ(hits[0].page, 1);
    EXPECT_EQ(hits[0].lang, "sk");
    EXPECT_EQ(hits[0].title, "Krvný obraz");
    EXPECT_EQ(hits[0].filename, "a.pdf");
    EXPECT_EQ(hits[0].docDate, "2024-05-01");
    EXPECT_EQ(hits[0].docLang, "sk");
    EXPECT_EQ(hits[0].snippet, "\uE000Hemoglobín\uE001 v norme");
}

// Only a text that gives no match expression gives no hits unasked. A search that could not
// read the index throws: damage where only the search reads, the full-text index's data (where
// SQLite's words for the damage are "vtable constructor failed" when the index's first pages
// are hit, its own words for damage otherwise), is damage also by the failure's text alone, as
// the screens' loads keep it; the statement's own failure is no damage.
TEST(DocumentSearch, OnlyQueriesWithoutAMatchExpressionGiveNoHitsUnaskedAndAFailedReadThrows) {
    const auto indexed = [](FixtureLibrary& library) {
        std::vector<std::tuple<int, std::string, std::string>> pages;
        for (int page = 1; page <= 400; ++page)
            pages.emplace_back(page, "en", "cholesterol " + std::to_string(page) + " total of the page's text " +
                                               std::string(200, 'a' + page % 20));
        index(library, {{{"a", "a.pdf", "A", "2024"}, "en", pages}});
    };
    {
        FixtureLibrary library;
        indexed(library);
        for (const char* typed : {"", "  ", "\"\" \"", "chol AND", "zzz"}) {
            EXPECT_NO_THROW(EXPECT_TRUE(DocumentSearch::hits(library.db(), typed).empty()) << typed) << typed;
        }
        EXPECT_EQ(DocumentSearch::hits(library.db(), "CHOL").size(), DocumentSearch::limit);
    }
    struct Case {
        const char* name;
        const char* table;
        bool rootOnly;
    };
    for (const Case c : {Case{"the index's first page", "search_data", true},
                         Case{"the index's other pages", "search_data", false},
                         Case{"the index's configuration", "search_config", true},
                         Case{"the texts the snippets come from", "search_content", false}}) {
        SCOPED_TRACE(c.name);
        FixtureLibrary library;
        indexed(library);
        std::vector<std::int64_t> pages = pagesOf(library.path(), c.table);
        if (c.rootOnly) {
            pages.resize(1);
        } else if (pages.size() > 1) {
            pages.erase(pages.begin());
        }
        damagePages(library.path(), pages);
        Database reader(library.path(), true);
        try {
            const std::vector<Hit> hits = DocumentSearch::hits(reader, "cholesterol");
            ADD_FAILURE() << "a search on a damaged index gave " << hits.size() << " hits";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.damaged()) << error.what();
            EXPECT_TRUE(DatabaseError::damaged(std::string(error.what()))) << error.what();
        }
    }
    FixtureLibrary library;
    indexed(library);
    library.db().execute("DROP TABLE search;");
    try {
        DocumentSearch::hits(library.db(), "cholesterol");
        ADD_FAILURE() << "a search without its index gave hits";
    } catch (const DatabaseError& error) {
        EXPECT_FALSE(error.damaged()) << error.what();
        EXPECT_FALSE(error.interrupted()) << error.what();
    }
}

TEST(DocumentSearch, AtMostTheLimitOfHits) {
    FixtureLibrary library;
    std::vector<std::tuple<int, std::string, std::string>> pages;
    for (int page = 1; page <= 230; ++page) pages.emplace_back(page, "sk", "tlak " + std::to_string(page));
    index(library, {{{"a", "a.pdf", "A", "2024"}, "sk", pages}});
    EXPECT_EQ(DocumentSearch::hits(library.db(), "tlak").size(), DocumentSearch::limit);
}

Hit hit(std::string doc, std::int64_t page, std::string lang, std::optional<std::string> docLang = "sk") {
    return {std::move(doc), page, std::move(lang), "Title x", "f.pdf", "2024", docLang, "s"};
}

TEST(DocumentSearch, LanguageFilter) {
    const std::vector<Hit> hits = {hit("sk", 0, "meta"), hit("sk", 1, "sk"), hit("sk", 1, "en"),
                                   hit("en", 2, "en", "en"), hit("en", 0, "meta", "en"), hit("x", 3, "orig", {})};
    struct Case {
        const char* language;
        std::vector<std::size_t> kept;
    };
    const Case cases[] = {
        {"all", {0, 1, 2, 3, 4, 5}},
        // English translations only; the document's own texts never.
        {"en", {2, 3}},
        // Original-language text and own texts, and English text of an English document.
        {"original", {0, 1, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<Hit> expected;
        for (std::size_t i : c.kept) expected.push_back(hits[i]);
        EXPECT_EQ(DocumentSearch::shown(hits, c.language), expected) << c.language;
    }
}

TEST(DocumentSearch, GroupsFollowEachDocumentsBestHitAndKeepRankOrderWithin) {
    std::vector<Hit> hits = {hit("b", 4, "sk"), hit("a", 0, "meta"), hit("b", 1, "en"), hit({}, 1, "sk"),
                             hit("c", 2, "sk"), hit("a", 7, "sk")};
    hits[3].docId.reset();  // a row without a document is skipped
    hits[1].title.reset();
    hits[1].filename.reset();
    const auto groups = DocumentSearch::group(hits);
    EXPECT_EQ(idsOf(groups), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(groups[0].hits, (std::vector<Hit>{hits[0], hits[2]}));
    EXPECT_EQ(groups[1].hits, (std::vector<Hit>{hits[1], hits[5]}));
    // The group takes its texts from its best hit; absent ones read empty.
    EXPECT_EQ(groups[1].title, "");
    EXPECT_EQ(groups[1].filename, "");
    EXPECT_EQ(groups[1].date, "2024");
    EXPECT_EQ(groups[0].title, "Title x");
}

}  // namespace
}  // namespace zelt::test

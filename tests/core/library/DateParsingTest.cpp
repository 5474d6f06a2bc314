/*
 * Checks how dates are read from free text and from file names, and how typed words become an FTS5
 * match expression. The tests walk tables of input and expected result. The last one also runs a
 * built expression on a real fts5 table, so SQLite itself confirms the syntax.
 */
#include <gtest/gtest.h>

#include "ZeltCore/library/DateParsing.hpp"
#include "ZeltCore/library/SearchQuery.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;

namespace {
const std::optional<std::string> none;
}

TEST(DateParsing, Normalize) {
    // Years run to 2100, and 1899 is already too early. Only a full date may have other text after
    // it, so "2024-05 x" gives nothing. Month and day are not checked against the calendar:
    // "2024-13-45" passes.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"2024-05-17", "2024-05-17"},
        {"  2024-05", "2024-05"},
        {"2024", "2024"},
        {"\t2024 ", "2024"},
        {"2024-05-17T10:00", "2024-05-17"},
        {"2024-05-17 (approx.)", "2024-05-17"},
        {"2024-13-45", "2024-13-45"},
        {"1899-12-31", none},
        {"2101", none},
        {"2100", "2100"},
        {"17.05.2024", none},
        {"May 2024", none},
        {"2024-5-17", none},
        {"2024/05/17", none},
        {"2024-05 x", none},
        {"\n2024", none},
        {"", none},
        // Every white space other than line breaks: no-break, thin, narrow no-break, ideographic.
        {"\u00A02024-05-17\u00A0", "2024-05-17"},
        {"\u2009 2024-05\u202F", "2024-05"},
        {"\u30002024\t", "2024"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DateParsing::normalize(text), expected) << '"' << text << '"';
}

TEST(DateParsing, FromFilename) {
    // Unlike normalize, an impossible month or day is refused here and the search falls back to
    // the year. Eight digits in a row give no date, not even a year.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Lab 2023-05-14.pdf", "2023-05-14"},
        {"scan 2023-0514.pdf", "2023-05-14"},
        {"report_20230514.pdf", none},
        {"2023-14-05 visit.pdf", "2023"},
        {"Discharge Mar 5, 2024.pdf", "2024-03-05"},
        {"Discharge Dec 31, 2024", "2024-12-31"},
        {"Visit Feb 30, 2024.pdf", "2024"},   // no such day: the year is what remains
        {"Visit Xyz 5, 2024.pdf", "2024"},
        {"1999 referral.pdf", "1999"},
        {"invoice 12345.pdf", none},
        {"scan 2023-05-14", "2023-05-14"},
        {"notes.2021", none},                  // the year is the extension
        {"1850-01-01 old.pdf", none},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(DateParsing::fromFilename(name), expected) << name;
}

TEST(SearchQuery, EveryWordIsARequiredPrefix) {
    // Quotes typed by the user vanish without splitting the word. FTS5 joins phrases standing side
    // by side with AND, so every word is required.
    const std::pair<const char*, const char*> cases[] = {
        {"blood sugar", "\"blood\"* \"sugar\"*"},
        {"\"blood\" su\"gar", "\"blood\"* \"sugar\"*"},
        {"  \" \"\" ", ""},
        {"blood\nsugar", "\"blood\"* \"sugar\"*"},
        {"cukor\u00A0v krvi", "\"cukor\"* \"v\"* \"krvi\"*"},
        {"", ""},
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(SearchQuery::fts(typed), expected) << typed;
}

// A NUL would end the expression inside a quoted string ("unterminated string"); control
// characters are dropped, tab and line breaks still separate words.
TEST(SearchQuery, ControlCharactersAreDroppedAndTheQueryRuns) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the string, where a plain literal would end. The split
    // after \x7f stops the compiler from reading the following a as another hex digit.
    const std::pair<std::string, std::string> cases[] = {
        {"blo\0od"s, "\"blood\"*"},
        {"\0"s, ""},
        {"su\x01g\x1f\x7f" "ar\tcukor\r\nkrv\x0b"s, "\"sugar\"* \"cukor\"* \"krv\"*"},
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(SearchQuery::fts(typed), expected);

    test::TempDir folder;
    Database db(folder / "search.sqlite", false);
    db.execute("CREATE VIRTUAL TABLE search USING fts5(text, tokenize = 'unicode61 remove_diacritics 2');");
    db.run("INSERT INTO search(text) VALUES (?)", {"krvný obraz"});
    // The NUL falls away inside the word, leaving "krv"* "obr"*, and both prefixes match the
    // single row.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM search WHERE search MATCH ?", {SearchQuery::fts("kr\0v obr"s)}), 1);
}

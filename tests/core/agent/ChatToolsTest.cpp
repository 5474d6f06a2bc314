/*
 * Runs the SQL, search and page-reading tools of ChatTools against a real library on disk, mostly
 * by calling them directly. The fixture stores four documents that differ in language, owner,
 * status and transcription, and builds the tools on first use. The tests pin the text a model
 * would read, the limits on rows, characters and time, and how a failed read is told apart from an
 * empty result. Some of them damage the database file or rename its tables and columns to force
 * such failures.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "tests/core/agent/AgentLibrary.hpp"

namespace zelt {
namespace {

using test::AgentDocument;
using test::makePage;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

class ChatToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pages 1 and 3 are Slovak with an English translation, page 2 is English alone, so a test
        // can ask for either text or both.
        library.add({.id = "aaaa000000000001",
                     .path = "Labs/2024-03-01 blood.pdf",
                     .title = "Blood test",
                     .date = "2024-03-01",
                     .pages = {makePage(1, "sk", "Cholesterol celkový 5,2 mmol/l", "Total cholesterol 5.2 mmol/L"),
                               makePage(2, "en", "Vitamin D deficiency noted"),
                               makePage(3, "sk", "Ferritín v norme", "Ferritin normal")}});
        library.add({.id = "aaaa000000000002",
                     .path = "Mother/echo.pdf",
                     .title = "Echocardiography",
                     .date = "2023-05-02",
                     .pages = {makePage(1, "en", "Echocardiography shows mild mitral regurgitation")},
                     .aboutOther = "Mother"});
        // Shares the word echocardiography with the document above, so a search that did not leave
        // out ignored documents would show it.
        library.add({.id = "aaaa000000000003",
                     .path = "blank.pdf",
                     .title = "Blank form",
                     .pages = {makePage(1, "en", "Echocardiography request form")},
                     .status = "ignored"});
        library.add({.id = "aaaa000000000004", .path = "new.pdf", .title = "Not yet read"});
    }

    ChatTools& tools() {
        // Built on the first call, so a test may add documents or change the database before or
        // after the tools exist. The short time limit keeps the test of the endless query quick.
        if (!tools_) tools_ = std::make_unique<ChatTools>(library.library(), ChatTools::Options{.queryTimeLimit = 300ms});
        return *tools_;
    }

    test::AgentLibrary library;
    std::unique_ptr<ChatTools> tools_;
};

TEST_F(ChatToolsTest, StatementsThatAreNotSelectsAreRefusedOrFailInTheDatabase) {
    struct Case {
        std::string sql;
        std::string expected;  // the whole text, or its beginning
    };
    // The first check goes by how the statement begins: SELECT or WITH passes, also in lower case
    // or after blanks, while an opening bracket does not. WITH ... DELETE gets through it and is
    // left to the database to reject.
    const std::vector<Case> cases = {
        {"PRAGMA table_info(documents)", "Error: only SELECT queries are allowed."},
        {"(SELECT 1)", "Error: only SELECT queries are allowed."},
        {"", "Error: only SELECT queries are allowed."},
        {"DELETE FROM documents", "Error: only SELECT queries are allowed."},
        {"WITH x AS (SELECT 1) DELETE FROM documents", "SQL error: SQLite "},
        {"SELECT nope FROM documents", "SQL error: SQLite prepare failed: no such column: nope"},
        {"  select 7 AS n;;  ", "n\n7\n"},
        {"SELECT id FROM documents WHERE id = 'none'", "(0 rows)"},
        // A value the model could make a gigabyte long is refused before it is built.
        {"SELECT length(hex(zeroblob(20000000))) AS n", "SQL error: SQLite step failed: string or blob too big"},
    };
    for (const Case& c : cases) EXPECT_THAT(tools().runSQL(c.sql), StartsWith(c.expected)) << c.sql;
    // A DELETE without WHERE that got through would have emptied the table.
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents", {}), 4);
}

TEST_F(ChatToolsTest, CellsAndColumnsAreWrittenByPosition) {
    // Columns are taken by position, so the two named x both stay. A tab or line break inside a
    // cell becomes a blank, since those characters separate cells and rows.
    EXPECT_EQ(tools().runSQL("SELECT 1 AS x, 2 AS x, NULL AS y, 5.0 AS z, 'a\tb\nc' AS t"),
              "x\tx\ty\tz\tt\n1\t2\tNULL\t5.0\ta b c\n");
    EXPECT_EQ(tools().runSQL("SELECT d.id, p.doc_id AS id FROM documents d JOIN pages p ON p.doc_id = d.id "
                             "WHERE d.id = 'aaaa000000000002'"),
              "id\tid\naaaa000000000002\taaaa000000000002\n");

    // 400 characters is the longest cell that stays whole; the 401st, here the c, gives way to the
    // ellipsis.
    const std::string long400(400, 'a');
    const std::string long401 = std::string(400, 'b') + "c";
    EXPECT_EQ(tools().runSQL("SELECT '" + long400 + "' AS a, '" + long401 + "' AS b"),
              "a\tb\n" + long400 + "\t" + std::string(400, 'b') + "…\n");
    // Characters, not bytes: 401 letters with accents are cut like any other 401.
    const std::string accented = text::replaceAll(std::string(401, '.'), ".", "é");
    EXPECT_EQ(tools().runSQL("SELECT '" + accented + "' AS a"),
              "a\n" + text::replaceAll(std::string(400, '.'), ".", "é") + "…\n");
}

TEST_F(ChatToolsTest, RowAndLengthLimits) {
    // 201 rows are one more than is shown. The header, 200 rows and the closing line make 202
    // lines, and the total still counts the row left out.
    const std::string rows201 = tools().runSQL(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201) SELECT i FROM n");
    const std::vector<std::string> lines = text::split(rows201, "\n");
    ASSERT_EQ(lines.size(), 202u);
    EXPECT_EQ(lines[0], "i");
    EXPECT_EQ(lines[200], "200");
    EXPECT_EQ(lines[201], "… (201 rows total; showing 200 — add LIMIT/aggregation)");

    // 150 rows and 300-character cells stay under the row and cell limits, so only the total
    // length can end this. The header's 6 characters, 9 rows of 303 and 69 of 304 make 23709; row
    // 79 brings it to 24013.
    const std::string wide = tools().runSQL(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
        "SELECT i, substr(hex(zeroblob(150)), 1, 300) AS pad FROM n");
    EXPECT_THAT(wide, ::testing::EndsWith("… (output truncated)\n"));
    // The header, then 79 lines of 303 or 304 characters: the one that passes 24000, then the note.
    EXPECT_EQ(text::split(wide, "\n").size(), 1u + 79u + 1u);
}

TEST_F(ChatToolsTest, ANeverEndingStatementIsEndedAfterItsTimeLimitAndAtOnceOnStop) {
    // max(i) yields no row until the recursion ends, which it never does, so a limit on rows could
    // not stop this.
    const std::string forever = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n";
    EXPECT_EQ(tools().runSQL(forever),
              "Error: the query ran longer than 0.3 seconds and was ended. Make it simpler: add LIMIT, aggregate, or "
              "bound any recursion.");

    ChatTools patient(library.library());  // the usual ten seconds
    std::stop_source stop;
    // Reads the documents table as it runs, so that the Stop can be made while it does.
    auto answer = std::async(std::launch::async, [&] { return patient.runSQL(forever + ", documents", stop.get_token()); });
    // Without this wait the stop could come before the statement has begun, and the test would not
    // show a running one being interrupted.
    ASSERT_TRUE(test::waitForAReader(library.library().paths().databasePath()));
    stop.request_stop();
    EXPECT_EQ(answer.get(), "Error: the query was stopped because the user pressed Stop.");
    // The connection is usable again afterwards.
    EXPECT_EQ(patient.runSQL("SELECT 1 AS one"), "one\n1\n");
}

TEST_F(ChatToolsTest, SearchTriesAsWrittenThenAllWordsThenAnyWord) {
    // As written: full-text syntax of the model's own.
    EXPECT_THAT(tools().search("cholesterol OR ferritin", 20), HasSubstr("page=1"));
    // "choles" only matches as a prefix: the second attempt.
    const std::string prefixes = tools().search("total choles", 20);
    // Each hit is a heading line with its fields and then an indented excerpt, where brackets mark
    // the matched words, whole even if only their beginning was asked for.
    EXPECT_THAT(prefixes, StartsWith("doc_id=aaaa000000000001 | date=2024-03-01 | Blood test | page=1 | lang=en\n  "));
    EXPECT_THAT(prefixes, HasSubstr("[Total] [cholesterol]"));
    // One word of three matches: the any-word attempt. A stray quote is no syntax error.
    EXPECT_THAT(tools().search("ferritin \"unicorn zebra", 20), HasSubstr("doc_id=aaaa000000000001"));
    EXPECT_EQ(tools().search("unicorn", 20), "No matches. Try other words, Slovak terms, or prefixes with *.");
    EXPECT_EQ(tools().search("", 20), "No matches. Try other words, Slovak terms, or prefixes with *.");
}

// A search whose read fails (a damaged database) is the tool's error with the database's
// message, never "no matches" that the model would pass on as an answer.
TEST_F(ChatToolsTest, ASearchWhoseReadFailsIsAnErrorNotNoMatches) {
    // Made while the database is whole, so that the damage is there only for the searches below.
    tools();
    const std::filesystem::path database = library.library().paths().databasePath();
    std::int64_t page = 0;
    std::int64_t pageSize = 0;
    {
        Database db(database, true);
        // dbstat lists the pages of each table in the file. search_data is where the full-text
        // index keeps its contents, and a leaf page holds the rows themselves, so a search has to
        // read what is damaged here.
        page = db.scalar("SELECT MIN(pageno) FROM dbstat WHERE name = 'search_data' AND pagetype = 'leaf'", {});
        pageSize = db.scalar("PRAGMA page_size", {});
    }
    {
        std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers pages from 1, so page n starts at (n - 1) * page size: with pages of 4096
        // bytes, page 3 starts at 8192. The connection above is closed by its block before the
        // bytes are changed.
        file.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
        const std::string noise(static_cast<std::size_t>(pageSize), '\xA5');
        file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    // One query for each attempt: as written, all words as prefixes, any word. The stray quote is
    // a syntax error as written, and that must lead on to the next attempt, while a failed read
    // must not.
    for (const char* query : {"cholesterol", "total choles", "\"unicorn"})
        EXPECT_THAT(tools().search(query, 20), StartsWith("Error: the records could not be read: SQLite ")) << query;
}

TEST_F(ChatToolsTest, SearchMarksAnotherPersonsRecordAndLeavesOutIgnoredDocuments) {
    const std::string found = tools().search("echocardiography", 20);
    // The title and summary row of the index (page 0), then the page; never the ignored form.
    EXPECT_EQ(found,
              "doc_id=aaaa000000000002 | date=2023-05-02 | ANOTHER PERSON'S RECORD (not the user's) | Echocardiography"
              " | page=0 | lang=meta\n  echo.pdf [Echocardiography] Summary of [Echocardiography]. \n"
              "doc_id=aaaa000000000002 | date=2023-05-02 | ANOTHER PERSON'S RECORD (not the user's) | Echocardiography"
              " | page=1 | lang=en\n  [Echocardiography] shows mild mitral regurgitation");
    EXPECT_EQ(text::split(tools().search("cholesterol OR ferritin OR vitamin", 2), "\n").size(), 4u);
}

TEST_F(ChatToolsTest, ReadPages) {
    // Page 99 does not exist and is passed over in silence, while the heading still gives the full
    // count of 3.
    EXPECT_EQ(tools().readPages("aaaa000000000001", {2, 99}, "en"),
              "Document aaaa000000000001: Blood test — Labs/2024-03-01 blood.pdf — date 2024-03-01 — 3 pages\n"
              "\n=== Page 2 (original language: en) ===\nVitamin D deficiency noted\n");
    EXPECT_EQ(tools().readPages("aaaa000000000001", {1}, "both"),
              "Document aaaa000000000001: Blood test — Labs/2024-03-01 blood.pdf — date 2024-03-01 — 3 pages\n"
              "\n=== Page 1 (original language: sk) ===\n[English]\nTotal cholesterol 5.2 mmol/L\n\n[Original]\n"
              "Cholesterol celkový 5,2 mmol/l\n");
    // Page 2 was English to begin with and has no translation, so asking for both gives its text
    // once, with no labels.
    EXPECT_THAT(tools().readPages("aaaa000000000001", {2}, "both"), HasSubstr("===\nVitamin D deficiency noted\n"));
    EXPECT_THAT(tools().readPages("aaaa000000000001", {1}, "original"), HasSubstr("===\nCholesterol celkový 5,2 mmol/l\n"));
    EXPECT_EQ(text::split(tools().readPages("aaaa000000000001", {}, "en"), "=== Page").size(), 4u);

    EXPECT_THAT(tools().readPages("aaaa000000000002", {}, "en"),
                HasSubstr("NOTE: this document is ANOTHER PERSON'S record, not the user's (Mother). Do not present "
                          "anything in it as the user's own health information.\n"));
    EXPECT_EQ(tools().readPages("nope", {}, "en"), "No document with id nope.");
    EXPECT_EQ(tools().readPages("aaaa000000000004", {}, "en"),
              "Document aaaa000000000004: Not yet read — new.pdf — date ? — 0 pages\n"
              "(This document has not been transcribed yet.)");
}

// A broken read is the tool's error with the database's message, never a missing document or
// an untranscribed one.
TEST_F(ChatToolsTest, ReadPagesReportsAFailedReadAsAnError) {
    const auto failedRead = [](const std::string& message) {
        return ::testing::AllOf(StartsWith("Error: the records could not be read: SQLite "), HasSubstr(message));
    };
    const nlohmann::json arguments = {{"doc_id", "aaaa000000000001"}};
    tools();
    // The document's row can still be read, so it is the read of its pages that fails.
    library.db().execute("ALTER TABLE pages RENAME TO pages_gone");
    EXPECT_THAT(tools().readPages("aaaa000000000001", {}, "en"), failedRead("no such table: pages"));
    // The pages table is still gone, yet the error now names page_count: the document's row is
    // read before its pages.
    library.db().execute("ALTER TABLE documents RENAME COLUMN page_count TO pages_counted");
    EXPECT_THAT(tools().readPages("aaaa000000000001", {}, "en"), failedRead("no such column: page_count"));
    EXPECT_THAT(tools().run("read_pages", arguments).first, failedRead("no such column: page_count"));

    // The label's own read fails as well: the label is the id, the text the failure.
    library.db().execute("ALTER TABLE documents RENAME COLUMN title TO heading");
    const auto [text, step] = tools().run("read_pages", arguments);
    EXPECT_THAT(text, failedRead("no such column: title"));
    EXPECT_EQ(step.summary, "Read aaaa000000000001");
}

TEST_F(ChatToolsTest, ReadPagesStopsAfterThirtyThousandCharacters) {
    std::vector<PageFile> pages;
    // Three pages of 9000 characters stay below 30000 and the fourth passes it, so the text ends
    // there and page 5 is left out. Each page has its own letter, b to f.
    for (int page = 1; page <= 5; ++page) pages.push_back(makePage(page, "en", std::string(9000, 'a' + page)));
    library.add({.id = "bbbb000000000001", .path = "long.pdf", .title = "Long", .pages = pages});
    const std::string text = tools().readPages("bbbb000000000001", {}, "en");
    EXPECT_EQ(text::split(text, "=== Page").size(), 5u);  // the header and pages 1 to 4
    EXPECT_THAT(text, ::testing::EndsWith("\n… (truncated; request specific pages)\n"));
}

TEST_F(ChatToolsTest, TheConnectionIsReadOnlyAndSharedSafelyBetweenThreads) {
    // Begins with WITH and so passes the check on the statement; the read-only connection is what
    // stops the write.
    EXPECT_THAT(tools().runSQL("WITH x AS (SELECT 1) INSERT INTO health_profile (key, value) SELECT 'k', 'v' FROM x"),
                HasSubstr("attempt to write a readonly database"));
    // Fetched before the threads start, as the first call of tools() builds the object and belongs
    // on one thread.
    ChatTools& shared = tools();
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(std::async(std::launch::async, [&shared] {
            return shared.run("sql_query", std::string(R"({"sql": "SELECT COUNT(*) AS n FROM documents"})")).first;
        }));
    for (auto& answer : answers) EXPECT_EQ(answer.get(), "n\n4\n");
}

}  // namespace
}  // namespace zelt

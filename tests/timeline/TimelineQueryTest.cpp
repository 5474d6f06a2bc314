/*
 * Runs the timeline query against a real SQLite database to pin which rows it yields and in what
 * order. Each test gets its own temporary directory and a freshly migrated database, fills it
 * through small insert helpers and reads the raw rows back as short texts. The second test also
 * passes the same data through loadTimeline, which covers the way from query to folded entries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Zeltara/Timeline/TimelineQuery.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::timeline::test {
namespace {

class TimelineQuery : public ::testing::Test {
protected:
    // The helpers insert into tables that the migration sets up, so it has to run before any test
    // body.
    void SetUp() override { zelt::Schema::migrate(db); }

    // The id doubles as the hash and the path as the file name, so both need to differ between
    // documents. The file type is 'pdf' throughout, whatever the path says, and the title is
    // derived from the id.
    void document(const std::string& id, const std::string& path, const std::string& status,
                  const std::optional<std::string>& docDate) {
        db.run("INSERT INTO documents (id, sha256, path, filename, file_type, status, added_at, title, doc_date) "
               "VALUES (?, ?, ?, ?, 'pdf', ?, '2024-01-01T00:00:00Z', ?, ?)",
               {id, id, path, path, status, "Title " + id, docDate});
    }
    void event(const std::string& docId, const std::string& date, const std::string& title) {
        db.run("INSERT INTO events (doc_id, date, title, page_start) VALUES (?, ?, ?, 1)", {docId, date, title});
    }
    // The description is fixed to 'x', which is why such a row reads "result x" in the expected
    // lists.
    void date(const std::string& docId, const std::string& date, const std::string& kind) {
        db.run("INSERT INTO dates (doc_id, date, kind, description, page) VALUES (?, ?, ?, 'x', 2)", {docId, date, kind});
    }

    // "kind title" of each raw row, as the query gives them.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // Reads the query's output before any folding, so row selection and order are checked on
        // their own.
        for (const auto& row : db.query(timelineSQL, {})) {
            out.push_back(row.string("kind").value_or("") + " " + row.string("title").value_or(""));
        }
        return out;
    }

    // Declared before db because members are built in this order and destroyed in reverse: the
    // directory exists when the database opens, and the database closes before the directory goes.
    zelt::test::TempDir dir;
    zelt::Database db{dir / "health.sqlite", false};
};

TEST_F(TimelineQuery, DocumentRowsOnlyForDocumentsWithoutEncounters) {
    document("a", "Letters/a.pdf", "processed", "2024-03-01");
    // This event takes the place of a's document row, so "Title a" must not appear in the result.
    event("a", "2024-03-01", "Cardiology visit");
    document("b", "Letters/b.pdf", "processed", "2024-02-01");
    // A plain date is no encounter: b keeps its document row next to this one, and the two sort by
    // their own dates, February 3 above February 1.
    date("b", "2024-02-03", "result");
    // Stored as 'pdf' like the others, so it can become a message only through its path.
    document("m", "Mail/2024/note.TXT", "processed", "2024-01-01");
    document("i", "Letters/i.pdf", "ignored", "2024-01-01");
    EXPECT_EQ(rows(), (std::vector<std::string>{"event Cardiology visit", "result x", "document Title b",
                                                "message Title m"}));
}

TEST_F(TimelineQuery, RowsOfADeletedDocumentAreLeftOut) {
    // The document's own record stays with status "missing"; its event and date rows still exist
    // and have to be filtered by that status.
    document("gone", "Letters/gone.pdf", "missing", "2024-03-01");
    event("gone", "2024-03-01", "Old visit");
    date("gone", "2024-03-02", "result");
    document("kept", "Letters/kept.pdf", "processed", std::nullopt);
    event("kept", "2024-04-01", "Kept visit");
    // A study has no document behind it and must still come through; dated May 1, it sorts above
    // the April visit.
    db.run("INSERT INTO imaging_studies (id, path, study_date, title) VALUES ('s1', 'Imaging/knee', '2024-05-01', 'MRI knee')", {});
    EXPECT_EQ(rows(), (std::vector<std::string>{"imaging MRI knee", "event Kept visit"}));

    zelt::ReadFailures failures;
    const auto entries = loadTimeline(db, "2026-11-20", &failures);
    EXPECT_TRUE(failures.empty());
    // Two raw rows on different days leave nothing to fold, so both counts are 2.
    EXPECT_EQ(entries.rawCount, 2U);
    EXPECT_EQ(entries.items.size(), 2U);
}

}  // namespace
}  // namespace zeltara::timeline::test

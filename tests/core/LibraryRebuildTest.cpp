/*
 * Makes a library's record files and its database disagree, rebuilds the index and compares the
 * tables with what the files hold. The first test mixes good, damaged and never-indexed records
 * with rows that no record backs; the second lets one record fail part-way through. Both pass
 * rebuildIndex a callback for the rescan, and whether and when it runs is part of the result.
 */
#include <gtest/gtest.h>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
using test::makeExtraction;
using test::makePage;
using test::makeRecord;

TEST(LibraryRebuild, WritesTheIndexAgainFromTheRecordFiles) {
    test::TestLibrary t;
    Database& db = t.db();
    Extraction extraction = makeExtraction("Visit");
    extraction.procedures = {{"Venipuncture", "2024-03-05", 1}};
    t.add(makeRecord("a1", "a.pdf"), extraction, {makePage(1, "sk", "text")});
    t.add(makeRecord("b2", "b.pdf"));
    t.put(makeRecord("c3", "c.pdf"));  // never indexed
    // b2 was indexed a moment ago, but its file no longer parses, so the rebuild has to leave it
    // out and still go on to c3.
    writeFileAtomically(t.library().recordURL("b2"), "{ damaged");

    // Rows without a record, the imaging studies and stale rows go; the hash cache stays.
    db.run("INSERT INTO documents(id, sha256, path, filename, file_type, status, added_at) "
           "VALUES ('zz', '0', 'z.pdf', 'z.pdf', 'pdf', 'new', '2024-01-01T00:00:00Z')",
           {});
    db.run("INSERT INTO imaging_studies(id, path) VALUES ('s1', 'CT')", {});
    db.run("INSERT INTO file_cache(path, byte_size, mtime, sha256) VALUES ('a.pdf', 1000, 1.5, 'abc')", {});
    db.run("UPDATE documents SET title = 'stale' WHERE id = 'a1'", {});

    std::vector<std::string> seen;
    t.library().rebuildIndex([&] {
        for (const Row& row : db.query("SELECT id FROM documents ORDER BY id", {})) seen.push_back(*row.string("id"));
    });
    // The rescan runs last, on the rebuilt index.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "c3"}));
    EXPECT_EQ(t.column("a1", "title"), "Visit");
    EXPECT_EQ(t.rows("procedures", "a1"), 1);
    EXPECT_EQ(t.rows("search", "a1"), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM imaging_studies", {}), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM file_cache", {}), 1);
}

TEST(LibraryRebuild, StopsAtTheFirstFailureKeepingWhatWasIndexed) {
    test::TestLibrary t;
    for (const char* id : {"a1", "b2", "c3"}) {
        Extraction extraction = makeExtraction("Visit");
        // b2 alone carries a procedure, so the trigger below can fire for it and for no other
        // record.
        if (std::string(id) == "b2") extraction.procedures = {{"Venipuncture", {}, {}}};
        t.add(makeRecord(id, std::string(id) + ".pdf"), extraction);
    }
    // Created after the three records are added, or adding b2 would already be refused.
    t.db().execute("CREATE TRIGGER refuse BEFORE INSERT ON procedures BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    bool rescanned = false;
    EXPECT_THROW(t.library().rebuildIndex([&] { rescanned = true; }), DatabaseError);
    EXPECT_FALSE(rescanned);
    EXPECT_EQ(t.rows("documents", "a1"), 1);
    // b2 has no documents row either, though the refusal came from procedures, and c3 is never
    // reached.
    EXPECT_EQ(t.rows("documents", "b2"), 0);
    EXPECT_EQ(t.rows("documents", "c3"), 0);
}

/*
 * Fills a temporary library with records, disturbs its index through direct SQL or changed files,
 * then checks what a rebuild or a propagation of marks leaves in the tables. Rebuild tests pass a
 * callback in place of the closing folder scan, which lets them see whether and when that step
 * ran. Triggers make a chosen document fail or slip rows in halfway, so the state after an
 * interruption can be examined. Mail tests store a message next to its attachments and follow the
 * about_other column as propagation, indexing, tagging and rebuilding change it. Order matters in
 * the setup: a trigger has to come after the documents are added, since adding them also writes
 * index rows.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/Rebuilder.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
using test::makeExtraction;
using test::makePage;
using test::makeRecord;
using Text = std::optional<std::string>;

namespace {

// Rebuilds that time or test the index alone, without the closing scan of the folder.
const std::function<void()> indexOnly = [] {};

// What about_other reads as while a message carries no mark.
const Text nullText;
}

TEST(LibraryRebuild, WritesTheIndexAgainFromTheRecordFiles) {
    test::TestLibrary t;
    Database& db = t.db();
    Extraction extraction = makeExtraction("Visit");
    extraction.procedures = {{"Venipuncture", "2024-03-05", 1}};
    t.add(makeRecord("a100000000000000", "a.pdf"), extraction, {makePage(1, "sk", "text")});
    t.add(makeRecord("b200000000000000", "b.pdf"));
    t.put(makeRecord("c300000000000000", "c.pdf"));  // never indexed
    // The record file is still there but no longer parses. The rebuild is expected to skip this
    // document and carry on, unlike a database error, which stops it.
    writeFileAtomically(t.library().recordPath("b200000000000000"), "{ damaged");

    // Rows without a record, the imaging studies and stale rows go; the hash cache stays.
    db.run("INSERT INTO documents(id, sha256, path, filename, file_type, status, added_at) "
           "VALUES ('zz', '0', 'z.pdf', 'z.pdf', 'pdf', 'new', '2024-01-01T00:00:00Z')",
           {});
    db.run("INSERT INTO imaging_studies(id, path) VALUES ('s1', 'CT')", {});
    db.run("INSERT INTO file_cache(path, byte_size, mtime, sha256) VALUES ('a.pdf', 1000, 1.5, 'abc')", {});
    db.run("UPDATE documents SET title = 'stale' WHERE id = 'a100000000000000'", {});

    // The callback appends the ids it finds in the index when it is called. A call before the rows
    // are written, or a second call, would give a different list.
    std::vector<std::string> seen;
    t.library().rebuildIndex([&] {
        for (const Row& row : db.query("SELECT id FROM documents ORDER BY id", {})) seen.push_back(*row.string("id"));
    });
    // The rescan runs last, on the rebuilt index.
    EXPECT_EQ(seen, (std::vector<std::string>{"a100000000000000", "c300000000000000"}));
    EXPECT_EQ(t.column("a100000000000000", "title"), "Visit");
    EXPECT_EQ(t.rows("procedures", "a100000000000000"), 1);
    // One page gives two search rows: the page itself and one more for the document, stored as
    // page 0 with language 'meta'.
    EXPECT_EQ(t.rows("search", "a100000000000000"), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM imaging_studies", {}), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM file_cache", {}), 1);
}

TEST(LibraryRebuild, StopsAtTheFirstFailureKeepingWhatWasIndexed) {
    test::TestLibrary t;
    for (const char* id : {"a100000000000000", "b200000000000000", "c300000000000000"}) {
        Extraction extraction = makeExtraction("Visit");
        // Procedures go to the middle document alone, so the trigger below lets the first through,
        // fails the second and leaves the third unreached.
        if (std::string(id) == "b200000000000000") extraction.procedures = {{"Venipuncture", {}, {}}};
        t.add(makeRecord(id, std::string(id) + ".pdf"), extraction);
    }
    // Created after the documents are added, because indexing b2 during setup would already set it
    // off.
    t.db().execute("CREATE TRIGGER refuse BEFORE INSERT ON procedures BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    bool rescanned = false;
    EXPECT_THROW(t.library().rebuildIndex([&] { rescanned = true; }), DatabaseError);
    EXPECT_FALSE(rescanned);
    EXPECT_EQ(t.rows("documents", "a100000000000000"), 1);
    // ABORT undoes just the failing statement, so a count of zero also requires that no documents
    // row written earlier for b2 is kept.
    EXPECT_EQ(t.rows("documents", "b200000000000000"), 0);
    EXPECT_EQ(t.rows("documents", "c300000000000000"), 0);
}

// A records folder that cannot be listed is no library without records: the rebuild refuses
// in words and the index stays as it was. No folder at all is a library with none.
TEST(LibraryRebuild, ARecordsFolderThatCannotBeListedLeavesTheIndexAsItIs) {
    test::TestLibrary t;
    t.add(makeRecord("a100000000000000", "a.pdf"), makeExtraction("Visit"));
    const std::filesystem::path records = t.library().paths().recordsDir();
    // A plain file takes the folder's place: the path exists, yet listing it fails. That is a
    // different case from a path that does not exist, tried at the end.
    std::filesystem::rename(records, records.string() + ".away");
    writeFileAtomically(records, "not a folder");
    bool rescanned = false;
    // Caught by hand because the wording is checked too; ADD_FAILURE reports the case where
    // nothing is thrown.
    try {
        t.library().rebuildIndex([&] { rescanned = true; });
        ADD_FAILURE() << "the rebuild went on without its records";
    } catch (const Error& refused) {
        EXPECT_NE(std::string(refused.what()).find("could not be listed"), std::string::npos) << refused.what();
    }
    EXPECT_FALSE(rescanned);
    EXPECT_EQ(t.rows("documents", "a100000000000000"), 1);
    EXPECT_EQ(t.column("a100000000000000", "title"), "Visit");
    // The refusal has to come before the rebuild is noted as begun, or the next writing open would
    // try to finish it.
    EXPECT_FALSE(Rebuilder::unfinished(t.library().paths()));

    std::filesystem::remove(records);
    EXPECT_TRUE(t.library().allRecordIDs().empty());
}

namespace {

// An exported message in the "Mail" folder with the saved attachments it lists, each a record
// of its own. Attachments whose extraction names the family member are another person's record.
struct MailFixture {
    test::TestLibrary t;
    const std::string text = "Mail/2024-03-05 - Výsledky.txt";

    // A non-empty `listed` replaces the names in the message's Attachments line, so a test can
    // make the message list other files than those saved. Left empty, the line holds the saved
    // names joined by " | ".
    explicit MailFixture(const std::vector<std::pair<std::string, bool>>& attachments,  // name, about Anna
                         const std::string& listed = "") {
        // The rules are stored before any record is added, so they are in place when the
        // attachments are indexed.
        MailImport::State state;
        state.rules.familyMembers = {"Anna"};
        state.rules.ownerNames = {"Peter"};
        MailImport::State::update(t.library().paths(), [&](MailImport::State& stored) { stored = state; });

        std::string names;
        int n = 0;
        for (const auto& [name, aboutAnna] : attachments) {
            names += (names.empty() ? "" : " | ") + name;
            // Two characters, thirteen zeros and one digit make a sixteen-character id, such as
            // a700000000000001 for the first attachment. That holds for up to nine attachments.
            const std::string id = "a7" + std::string(13, '0') + std::to_string(++n);
            const std::string path = "Mail/2024-03-05 - " + name;
            t.file(path, "%PDF");
            t.add(makeRecord(id, path), makeExtraction(aboutAnna ? "Anna: blood count" : "Blood count"));
        }
        // The Attachments line ends with a remark in brackets that belongs to no file name. The
        // date prefix of the message's own name is the one the saved attachments carry.
        t.file(text, "E-mail from the owner's \"Zdravie\" mailbox (Apple Mail)\n"
                     "From: Lab <lab@example.com>\nTo: owner@example.com\nDate: Tue, 5 Mar 2024 10:00:00 +0100\n"
                     "Subject: Výsledky\nAttachments: " +
                         (listed.empty() ? names : listed) +
                         " (saved next to this file with the same date prefix)\n\nResults attached.\n");
        Extraction extraction = makeExtraction("Results by mail");
        // This procedure shows the effect of a mark: its row is gone while the message is marked
        // and present while it is not.
        extraction.procedures = {{"Venipuncture", "2024-03-05", {}}};
        t.add(makeRecord("e600000000000000", text), extraction, {makePage(1, "sk", "Výsledky v prílohe")});
    }

    Text mark() { return t.column("e600000000000000", "about_other"); }
};

// Compared word for word, so a change to the stored sentence has to be made here as well.
const std::string forwarded = "Its attachment is another person's record. It is about Anna, not you.";

}  // namespace

TEST(LibraryAboutOther, MarksAMessageAllOfWhoseSavedAttachmentsAreMarked) {
    // The listed Scan.pdf is matched by the saved "Scan (2).pdf", and Lost.pdf has no saved file
    // at all. A listed name without a file does not hold the mark back, as long as those found are
    // all marked.
    MailFixture f({{"Anna results.pdf", true}, {"Scan (2).pdf", true}}, "Anna results.pdf | Scan.pdf | Lost.pdf");
    f.t.library().propagateAboutOther();
    EXPECT_EQ(f.mark(), forwarded);
    // The mark takes the procedures out of the index but leaves the page text and both search
    // rows, so the message can still be found and read.
    EXPECT_EQ(f.t.rows("procedures", "e600000000000000"), 0);
    EXPECT_EQ(f.t.rows("pages", "e600000000000000"), 1);
    EXPECT_EQ(f.t.rows("search", "e600000000000000"), 2);
    EXPECT_EQ(f.t.column("e600000000000000", "status"), "processed");

    // Propagating again over a marked message must give the same result.
    f.t.library().propagateAboutOther();
    EXPECT_EQ(f.mark(), forwarded);

    // Indexing the text again drops the mark until the next propagation.
    f.t.library().index("e600000000000000");
    EXPECT_EQ(f.mark(), nullText);
    // The procedure returns from the record file, which the mark had left as it was.
    EXPECT_EQ(f.t.rows("procedures", "e600000000000000"), 1);
    f.t.library().propagateAboutOther();
    EXPECT_EQ(f.mark(), forwarded);
}

// Each block builds its own library and breaks one condition for the mark, so a failure points to
// that condition.
TEST(LibraryAboutOther, LeavesOtherMessagesAlone) {
    {
        MailFixture f({{"Anna results.pdf", true}, {"Scan.pdf", false}});
        f.t.library().propagateAboutOther();
        EXPECT_EQ(f.mark(), nullText) << "one attachment is the owner's";
        EXPECT_EQ(f.t.rows("procedures", "e600000000000000"), 1);
    }
    {
        MailFixture f({{"Scan.pdf", false}});
        f.t.library().propagateAboutOther();
        EXPECT_EQ(f.mark(), nullText) << "no attachment is marked";
    }
    {
        // The saved file is marked and shares the message's folder and date prefix, but the
        // message does not list it, so it does not count.
        MailFixture f({{"Anna results.pdf", true}}, "Other.pdf");
        f.t.library().propagateAboutOther();
        EXPECT_EQ(f.mark(), nullText) << "none of the listed attachments was saved";
    }
    {
        MailFixture f({{"Anna results.pdf", true}});
        f.t.library().addTags({"mine"}, {"e600000000000000"});
        f.t.library().propagateAboutOther();
        EXPECT_EQ(f.mark(), nullText) << "tagged mine";
    }
    for (const char* status : {"ignored", "duplicate", "missing"}) {
        MailFixture f({{"Anna results.pdf", true}});
        // The status is set straight in the index, where propagation has to look at it before
        // marking.
        f.t.db().run("UPDATE documents SET status = ? WHERE id = 'e600000000000000'", {status});
        f.t.library().propagateAboutOther();
        EXPECT_EQ(f.mark(), nullText) << status;
    }
    {
        MailFixture f({{"Anna results.pdf", true}});
        // The file changes while the index row stays, so propagation has to read the text again.
        // An Attachments line is not enough without the opening lines of an export.
        f.t.file(f.text, "Not an exported message\nAttachments: Anna results.pdf\n");
        f.t.library().propagateAboutOther();
        EXPECT_EQ(f.mark(), nullText) << "not an exported message";
    }
}

TEST(LibraryAboutOther, MineTagOnTheMessageLiftsTheMarkAndRebuildSetsIt) {
    MailFixture f({{"Anna results.pdf", true}});
    // No propagation is called here and the scan is left out, so the mark must come from the
    // rebuild itself.
    f.t.library().rebuildIndex(indexOnly);
    EXPECT_EQ(f.mark(), forwarded);

    // The tag is matched without regard to letter case: "Mine" lifts the mark and "MINE" removes
    // the same tag. Both calls update the mark and the procedures at once, with no separate
    // propagation.
    f.t.library().addTags({"Mine"}, {"e600000000000000"});
    EXPECT_EQ(f.mark(), nullText);
    EXPECT_EQ(f.t.rows("procedures", "e600000000000000"), 1);
    f.t.library().removeTags({"MINE"}, {"e600000000000000"});
    EXPECT_EQ(f.mark(), forwarded);
}

TEST(LibraryRebuild, ADocumentIndexedMeanwhileIsReplacedNotDoubled) {
    test::TestLibrary t;
    t.add(makeRecord("a100000000000000", "a.pdf"), makeExtraction("Visit"), {makePage(1, "sk", "text")});
    // Another writer indexes a1 right after the index was emptied, before the rebuild reaches it.
    t.db().run("INSERT INTO imaging_studies(id, path) VALUES ('s1', 'CT')", {});
    t.db().execute(
        "CREATE TRIGGER meanwhile AFTER DELETE ON imaging_studies BEGIN "
        "INSERT INTO documents(id, sha256, path, filename, file_type, status, added_at) "
        "VALUES ('a100000000000000', '0', 'a.pdf', 'a.pdf', 'pdf', 'new', '2024-01-01T00:00:00Z'); "
        "INSERT INTO search(doc_id, page, lang, text) VALUES ('a100000000000000', 0, 'meta', 'stale'); "
        "INSERT INTO pages(doc_id, page, text_original) VALUES ('a100000000000000', 1, 'stale'); END;");
    t.library().rebuildIndex(indexOnly);
    // A leftover stale row would make this three.
    EXPECT_EQ(t.rows("search", "a100000000000000"), 2);
    EXPECT_EQ(t.rows("pages", "a100000000000000"), 1);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM search WHERE text = 'stale'", {}), 0);
    EXPECT_EQ(t.column("a100000000000000", "status"), "processed");
}

TEST(LibraryRebuild, EndsWithAScanOfTheFolder) {
    test::TestLibrary t;
    t.add(makeRecord("a100000000000000", "gone.pdf"), makeExtraction("Visit"));  // its file is not in the folder
    t.file("Labs/new.txt", "Glukóza 5,4 mmol/l");

    // Without an argument the closing step is the real scan, which marks the document whose file
    // is absent and adds the file that has no record.
    t.library().rebuildIndex();
    EXPECT_EQ(t.column("a100000000000000", "status"), "missing");
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM documents WHERE path = 'Labs/new.txt'", {}), 1);
}

// A rebuild that did not finish (the program was killed, or a document failed) is finished by
// the next writing open, so documents without a file of their own do not stay out of the index.
TEST(LibraryRebuild, AnUnfinishedRebuildIsFinishedAtTheNextWritingOpen) {
    test::TestLibrary t;
    const std::vector<std::string> ids{"aa00000000000001", "bb00000000000002", "cc00000000000003"};
    for (const std::string& id : ids) {
        Extraction extraction = makeExtraction("Visit");
        if (id == ids[1]) extraction.procedures = {{"Venipuncture", {}, {}}};
        // With status "missing" and no file in the folder, these documents could not be brought
        // back by a scan, just from their records.
        t.add(makeRecord(id, id + ".pdf", "missing"), extraction);
    }
    t.db().execute("CREATE TRIGGER refuse BEFORE INSERT ON procedures BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(t.library().rebuildIndex(indexOnly), DatabaseError);
    EXPECT_EQ(t.rows("documents", ids[2]), 0);
    t.db().execute("DROP TRIGGER refuse;");

    {
        Library reader(t.library().paths(), true);  // a reader finishes nothing
        // Just the first document was indexed before the failure, and a read-only open leaves it
        // so.
        EXPECT_EQ(reader.db().scalar("SELECT COUNT(*) FROM documents", {}), 1);
    }
    // Opening for writing finishes the rebuild inside the constructor; the counts below are read
    // through the first library's connection.
    Library reopened(t.library().paths(), false);
    for (const std::string& id : ids) EXPECT_EQ(t.rows("documents", id), 1) << id;
    EXPECT_EQ(t.rows("procedures", ids[1]), 1);

    // Finished once: the open after it does not rebuild again.
    t.db().run("UPDATE documents SET title = 'stale' WHERE id = ?", {ids[0]});
    Library again(t.library().paths(), false);
    EXPECT_EQ(t.column(ids[0], "title"), "stale");
}

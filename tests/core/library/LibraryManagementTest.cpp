/*
 * Checks the edits a user makes to documents (titles, tags, ignoring, merging) and the reads that
 * list tags, versions and likely duplicates. An edit changes the user's part of a document's
 * record file and carries it into the index, so the tests look at both sides: `userOf` reads the
 * record, `column` the index row. The listing reads work from the index alone, which is why some
 * tests fill it with `row` and write no records. An edit of several documents changes those it can
 * and then throws a ManagementError naming the others, so many tests expect an exception and check
 * its effects afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
using test::makeExtraction;
using test::makeRecord;
using Text = std::optional<std::string>;
using IDs = std::vector<std::string>;

namespace {

// The absent value in the type that columns come back as: it stands for a NULL given to `row` and
// for a NULL expected from `column`.
const Text noText;

// Reads the record afresh on each call, so it shows what an edit really wrote. `value()` throws
// when the record does not load, which fails the test at once.
UserEdits userOf(Library& library, const std::string& id) { return library.loadRecord(id).value().user; }

// A documents row straight into the index, for the operations that only read it.
void row(Database& db, const std::string& id, const std::string& filename, Text title, Text date, Text type,
         const std::string& status = "processed", Text aboutOther = noText) {
    // Every row gets the same sha256, and its path equals its filename. Tests that expect two such
    // rows to stay apart therefore also show that this column plays no part in the match.
    db.run("INSERT INTO documents(id, sha256, path, filename, file_type, status, title, doc_date, document_type, "
           "about_other, added_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
           {id, "0", filename, filename, "pdf", status, title, date, type, aboutOther, "2024-01-01T00:00:00Z"});
}

}  // namespace

// The texts are what the user reads, so a change of wording has to be made here too. For a denied
// move to the Trash only the middle is compared, the part that carries the file's name and the
// system's reason.
TEST(LibraryManagement, ErrorTexts) {
    EXPECT_STREQ(ManagementError::notFound("abc").what(), "Document abc was not found.");
    EXPECT_STREQ(ManagementError::exists("a.pdf").what(), "A file named “a.pdf” already exists in that folder.");
    EXPECT_STREQ(ManagementError::invalidName().what(), "Enter a file name without slashes.");
    EXPECT_STREQ(ManagementError::wrongPassword().what(), "That password didn't unlock the PDF.");
    const std::string denied = ManagementError::trashDenied("a.pdf", "Permission denied").what();
    EXPECT_NE(denied.find("moving “a.pdf” to the Trash (Permission denied). "), std::string::npos) << denied;
    EXPECT_EQ(ManagementError::trashDenied("a", "b").kind(), ManagementError::Kind::trashDenied);
}

TEST(LibraryManagement, UserEditsAndIgnoreGoThroughTheRecordFile) {
    test::TestLibrary t;
    Library& library = t.library();
    t.add(makeRecord("a100000000000000", "a.pdf"), makeExtraction("Visit"));

    // The callback changes the edits in place. The date is deliberately not a full one: “2024/05”
    // has to arrive in the index as typed, neither completed nor rewritten.
    library.updateUserEdits("a100000000000000", [](UserEdits& user) {
        user.title = "My title";
        user.date = "2024/05";
    });
    EXPECT_EQ(userOf(library, "a100000000000000").title, "My title");
    EXPECT_EQ(t.column("a100000000000000", "title"), "My title");
    EXPECT_EQ(t.column("a100000000000000", "doc_date"), "2024/05");
    // Caught by hand instead of with EXPECT_THROW, because the kind and the text of the error are
    // checked as well. FAIL covers the case where nothing is thrown.
    try {
        library.updateUserEdits("nothing", [](UserEdits& user) { user.title = "x"; });
        FAIL() << "no error";
    } catch (const ManagementError& error) {
        EXPECT_EQ(error.kind(), ManagementError::Kind::notFound);
        EXPECT_STREQ(error.what(), "Document nothing was not found.");
    }
    EXPECT_FALSE(library.loadRecord("nothing"));

    // The document that has a record is changed all the same.
    EXPECT_THROW(library.setIgnored({"nothing", "a100000000000000"}, true), ManagementError);
    EXPECT_EQ(userOf(library, "a100000000000000").ignored, true);
    EXPECT_EQ(t.column("a100000000000000", "status"), "ignored");
    library.setIgnored({"a100000000000000"}, false);
    // Taking the mark back leaves it absent, not false, so the word must not occur in the record
    // file at all.
    EXPECT_EQ(userOf(library, "a100000000000000").ignored, std::nullopt);
    EXPECT_EQ(readFile(library.recordPath("a100000000000000")).value().find("ignored"), std::string::npos);
    EXPECT_EQ(t.column("a100000000000000", "status"), "processed");
}

// Covers how tags are tidied when added, how they are matched when removed, and that a missing
// document among the identifiers does not keep the others from being changed.
TEST(LibraryManagement, AddAndRemoveTags) {
    test::TestLibrary t;
    Library& library = t.library();
    RecordFile record = makeRecord("a100000000000000", "a.pdf");
    record.user.tags = {"Lab"};
    t.add(record);
    t.add(makeRecord("b200000000000000", "b.pdf"));

    // “ Lab , results ” has its comma turned into a space and its ends trimmed, which leaves three
    // spaces inside: “Lab   results”. The tab trims to nothing and is dropped. “lab” is skipped
    // where “Lab” already stands, as in the first document, but is added to the second, which had
    // no tags.
    EXPECT_THROW(library.addTags({" Lab , results ", "lab", "\t", "yearly"}, {"a100000000000000", "gone", "b200000000000000"}),
                 ManagementError);
    EXPECT_EQ(userOf(library, "a100000000000000").tags, (IDs{"Lab", "Lab   results", "yearly"}));
    EXPECT_EQ(userOf(library, "b200000000000000").tags, (IDs{"Lab   results", "lab", "yearly"}));
    // The index joins the tags with commas, so a comma kept inside a tag would split it in two
    // when the column is read back.
    EXPECT_EQ(t.column("a100000000000000", "tags"), "Lab,Lab   results,yearly");

    const auto written = readFile(library.recordPath("a100000000000000"));
    // Both tags trim to nothing, so there is nothing to add and the record has to stay the same
    // byte for byte.
    library.addTags({" ", "\t"}, {"a100000000000000"});
    EXPECT_EQ(readFile(library.recordPath("a100000000000000")), written);

    // Removal ignores case but not surrounding spaces.
    library.removeTags({"LAB", " yearly"}, {"a100000000000000", "b200000000000000"});
    // “LAB” takes “Lab” from the first document and “lab” from the second, while “ yearly” with
    // its space matches nothing, so “yearly” stays in both.
    EXPECT_EQ(userOf(library, "a100000000000000").tags, (IDs{"Lab   results", "yearly"}));
    EXPECT_EQ(userOf(library, "b200000000000000").tags, (IDs{"Lab   results", "yearly"}));
    library.removeTags({"lab   RESULTS", "yearly"}, {"a100000000000000"});
    EXPECT_EQ(userOf(library, "a100000000000000").tags, IDs{});
    // With the last tag gone the column is NULL, not an empty string.
    EXPECT_EQ(t.column("a100000000000000", "tags"), noText);
}

TEST(LibraryManagement, TheMineTagRederivesForwardedMarks) {
    // A forwarded mark lives only in the database; re-indexing the message drops it until the
    // propagation finds it still applies. Only changes of the tag "mine" trigger that.
    const struct {
        IDs added;
        IDs removed;
        // Whether the change of tags re-indexes the message, seen by its mark being gone
        // afterwards.
        bool refreshed;
    } cases[] = {
        {{"Mine"}, {}, true}, {{"other"}, {}, false}, {{}, {"MINE"}, true}, {{}, {"other"}, false}};
    for (const auto& c : cases) {
        test::TestLibrary t;
        t.add(makeRecord("e500000000000000", "Mail/2024-01-01 - Results.txt"));
        t.add(makeRecord("a100000000000000", "a.pdf"));
        // Put straight into the index and not into the record, so re-indexing the message from its
        // record loses it. That makes the mark a probe: it survives exactly when the message was
        // left alone.
        t.db().run("UPDATE documents SET about_other = 'Its attachment is another person''s record. X' WHERE id = 'e500000000000000'",
                   {});
        // The tag changes on the PDF, while the mark that is watched sits on the message. In the
        // removal cases the PDF never had the tag, so the request to remove “MINE” is enough to
        // set off the refresh, in any case of letters.
        if (!c.added.empty()) t.library().addTags(c.added, {"a100000000000000"});
        if (!c.removed.empty()) t.library().removeTags(c.removed, {"a100000000000000"});
        EXPECT_EQ(t.column("e500000000000000", "about_other").has_value(), !c.refreshed);
    }
}

TEST(LibraryManagement, AllTags) {
    test::TestLibrary t;
    Database& db = t.db();
    row(db, "a", "a.pdf", noText, noText, noText);
    row(db, "b", "b.pdf", noText, noText, noText, "ignored");
    row(db, "c", "c.pdf", noText, noText, noText);
    row(db, "d", "d.pdf", noText, noText, noText, "missing");
    db.run("UPDATE documents SET tags = 'a,b' WHERE id = 'a'", {});
    db.run("UPDATE documents SET tags = 'b' WHERE id = 'b'", {});
    db.run("UPDATE documents SET tags = 'B,,' WHERE id = 'c'", {});
    db.run("UPDATE documents SET tags = 'a' WHERE id = 'd'", {});
    // Document a gives “a” and “b”, the ignored b another “b”, and c one “B”, its empty parts
    // being skipped; the missing d adds nothing, or “a” would count 2. Tags that differ in case
    // are counted apart. The highest count comes first, and equal counts go in byte order, which
    // puts “B” before “a”.
    EXPECT_EQ(t.library().allTags(), (std::vector<TagCount>{{"b", 2}, {"B", 1}, {"a", 1}}));

    // Takes the tables away under the open library, so that the reads below fail in SQLite itself.
    // This has to stay the last part of the test, as the library is of no use afterwards.
    db.execute("DROP VIEW timeline; DROP VIEW labs; DROP VIEW measurements; DROP VIEW translations;"
               "DROP TABLE search; DROP TABLE pages; DROP TABLE dates; DROP TABLE events; DROP TABLE observations;"
               "DROP TABLE conditions; DROP TABLE medications; DROP TABLE procedures; DROP TABLE checkups;"
               "DROP TABLE documents;");
    // A failed read shows as empty lists, and says so to a caller that asks.
    ReadFailures failures;
    EXPECT_TRUE(t.library().allTags(&failures).empty());
    EXPECT_TRUE(t.library().versions("a", &failures).empty());
    EXPECT_TRUE(t.library().duplicateCandidates(&failures).empty());
    // The three calls share one list, and each adds its own entry to it without clearing the
    // earlier ones.
    ASSERT_EQ(failures.size(), 3U);
    for (const std::string& failure : failures) EXPECT_NE(failure.find("documents"), std::string::npos) << failure;
    // Without a list to report to, the same failure still gives an empty result and does not
    // throw.
    EXPECT_TRUE(t.library().allTags().empty());
}

TEST(LibraryManagement, MergeCarriesTagsAndNotesAndNeverChainsVersions) {
    test::TestLibrary t;
    Library& library = t.library();
    // The document to keep starts with marks that a main version may not have: it is ignored and
    // is itself a version of “z9”. The merge has to clear both.
    RecordFile keep = makeRecord("e100000000000000", "k.pdf");
    keep.user.notes = "x";
    keep.user.tags = {"Lab"};
    keep.user.ignored = true;
    keep.user.duplicateOf = "z9";
    RecordFile a = makeRecord("a100000000000000", "a.pdf");
    a.user.notes = "y";
    a.user.tags = {"lab", "Lab", "2024"};
    a.user.ignored = true;
    // Already a version of a, and not named in the merge below. It has to follow a to the new main
    // document, or a chain b to a to e would arise.
    RecordFile b = makeRecord("b200000000000000", "b.pdf");
    b.user.duplicateOf = "a100000000000000";
    RecordFile c = makeRecord("c300000000000000", "c.pdf");
    c.user.notes = "";
    for (const RecordFile& record : {keep, a, b, c}) t.add(record);

    // The unknown identifier comes first, so the error must not cut the merge short. The main
    // document is in the list too and must not become a version of itself.
    EXPECT_THROW(library.merge({"gone", "a100000000000000", "e100000000000000", "c300000000000000"}, "e100000000000000"),
                 ManagementError);
    const UserEdits main = userOf(library, "e100000000000000");
    // The notes “x” and “y” are joined by a line break; the empty note of c adds neither text nor
    // a further break.
    EXPECT_EQ(main.notes, "x\ny");
    // Unlike addTags, a merge compares tags exactly: “lab” is carried over beside “Lab”, and only
    // the second “Lab” is left out.
    EXPECT_EQ(main.tags, (IDs{"Lab", "lab", "2024"}));
    EXPECT_EQ(main.ignored, std::nullopt);
    EXPECT_EQ(main.duplicateOf, std::nullopt);
    EXPECT_EQ(t.column("e100000000000000", "status"), "processed");
    for (const char* id : {"a100000000000000", "b200000000000000", "c300000000000000"}) {
        EXPECT_EQ(userOf(library, id).duplicateOf, "e100000000000000") << id;
        EXPECT_EQ(t.column(id, "duplicate_of"), "e100000000000000") << id;
    }
    // The others keep their own marks; an ignored version stays "ignored".
    EXPECT_EQ(userOf(library, "a100000000000000").notes, "y");
    EXPECT_EQ(t.column("a100000000000000", "status"), "ignored");
    EXPECT_EQ(t.column("c300000000000000", "status"), "duplicate");
    EXPECT_EQ(library.versions("e100000000000000"), (IDs{"a100000000000000", "b200000000000000", "c300000000000000"}));
    // All versions point straight at the main document, so a has none left, although b was its
    // version before.
    EXPECT_EQ(library.versions("a100000000000000"), IDs{});

    // Merging the same version again must not append its note a second time.
    library.merge({"a100000000000000"}, "e100000000000000");
    EXPECT_EQ(userOf(library, "e100000000000000").notes, "x\ny");

    // An empty main note simply becomes the other's note.
    RecordFile d = makeRecord("d400000000000000", "d.pdf");
    d.user.notes = "z";
    t.add(d);
    // Sets a free and clears its note, so that it can serve as a main document without one. Its
    // three tags stay and are expected again below.
    library.unmerge({"a100000000000000"});
    library.updateUserEdits("a100000000000000", [](UserEdits& user) { user.notes.reset(); });
    library.merge({"d400000000000000"}, "a100000000000000");
    EXPECT_EQ(userOf(library, "a100000000000000").notes, "z");
    EXPECT_EQ(userOf(library, "a100000000000000").tags, (IDs{"lab", "Lab", "2024"}));

    try {
        library.merge({"a100000000000000"}, "none");
        FAIL() << "no error";
    } catch (const ManagementError& error) {
        EXPECT_EQ(error.kind(), ManagementError::Kind::notFound);
        EXPECT_STREQ(error.what(), "Document none was not found.");
    }
    // The main document is missing, so nothing may be merged: a version that points at no document
    // would be lost from view.
    EXPECT_EQ(userOf(library, "a100000000000000").duplicateOf, std::nullopt);
}

// An edit of a document whose record was removed or does not read (cut short, another
// folder's) since the screen read it: it is an error that says which and why, the record is
// left as it was, and the other documents of the same edit are changed.
TEST(LibraryManagement, AnEditOfADocumentWhoseRecordDoesNotReadSaysSoAndChangesTheRest) {
    const std::string good = "a100000000000000";
    const std::string bad = "b200000000000000";
    const struct {
        const char* name;
        // Spoils the record file it is given; the second argument holds the bytes the file had
        // before.
        std::function<void(const std::filesystem::path&, const std::string&)> damage;
        ManagementError::Kind kind;
        std::string alone;   // the words for an edit of that document alone
        std::string listed;  // how an edit of several documents names it
    } cases[] = {
        {"removed", [](const std::filesystem::path& file, const std::string&) { std::filesystem::remove(file); },
         ManagementError::Kind::notFound, "Document Labs/b.pdf was not found.", "\u201CLabs/b.pdf\u201D (not found)"},
        {"cut short",
         [](const std::filesystem::path& file, const std::string& bytes) {
             // Half of the JSON is no longer a whole document, so it cannot be parsed.
             writeFileAtomically(file, bytes.substr(0, bytes.size() / 2));
         },
         ManagementError::Kind::unreadableRecord,
         "Zelt could not read the record of \u201CLabs/b.pdf\u201D (damaged), so nothing was changed.",
         "\u201CLabs/b.pdf\u201D (damaged)"},
        {"another folder's record",
         [good](const std::filesystem::path& file, const std::string&) {
             // Copies the good document's record over this one. The file itself is intact but
             // belongs to another document, and it has to be refused like a damaged one, or an
             // edit would write one document's data under the other's identifier.
             writeFileAtomically(file, *readFile(file.parent_path().parent_path() / good / "record.json"));
         },
         ManagementError::Kind::unreadableRecord,
         "Zelt could not read the record of \u201CLabs/b.pdf\u201D (damaged), so nothing was changed.",
         "\u201CLabs/b.pdf\u201D (damaged)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestLibrary t;
        Library& library = t.library();
        t.add(makeRecord(good, "Labs/a.pdf"));
        RecordFile record = makeRecord(bad, "Labs/b.pdf");
        record.user.tags = {"kept"};
        t.add(record);
        const std::filesystem::path file = library.recordPath(bad);
        const std::string bytes = *readFile(file);
        c.damage(file, bytes);
        // Taken after the damage, for the comparison at the end of the case. For the removed file
        // it holds no value, so that comparison also shows that no edit created the record anew.
        const std::optional<std::string> damaged = readFile(file);

        // Runs an edit and gives back the ManagementError it threw, or nothing when it went
        // through. Any other exception passes on and fails the test.
        const auto said = [&](const std::function<void()>& edit) -> std::optional<ManagementError> {
            try {
                edit();
            } catch (const ManagementError& error) {
                return error;
            }
            return std::nullopt;
        };
        // The words name “Labs/b.pdf” even where the record is gone or is the other document's, so
        // the name cannot have been taken from the record.
        const std::optional<ManagementError> alone =
            said([&] { library.updateUserEdits(bad, [](UserEdits& user) { user.title = "Typed"; }); });
        ASSERT_TRUE(alone) << "a save that wrote nothing said nothing";
        EXPECT_EQ(alone->kind(), c.kind);
        EXPECT_EQ(alone->what(), c.alone);

        const std::string several = "Zelt could not read the records of 1 of 2 documents, so these were left "
                                    "unchanged: " + c.listed + ". The rest were changed.";
        const std::optional<ManagementError> tagged = said([&] { library.addTags({"yearly"}, {good, bad}); });
        ASSERT_TRUE(tagged);
        EXPECT_EQ(tagged->what(), several);
        EXPECT_EQ(userOf(library, good).tags, IDs{"yearly"});
        // A list of one document gets the words for a single edit, not the counted form “1 of 1”.
        const std::optional<ManagementError> ignored = said([&] { library.setIgnored({bad}, true); });
        ASSERT_TRUE(ignored);
        EXPECT_EQ(ignored->what(), c.alone);

        // A merge into it changes nothing; one of it into another takes in the rest.
        const std::optional<ManagementError> into = said([&] { library.merge({good}, bad); });
        ASSERT_TRUE(into);
        EXPECT_EQ(into->what(), c.alone);
        EXPECT_EQ(userOf(library, good).duplicateOf, std::nullopt);
        RecordFile other = makeRecord("c300000000000000", "Labs/c.pdf");
        t.add(other);
        // Counts to 3 because the main document is among those the merge has to read: the damaged
        // one, c and the main. Only the damaged one is left out, and c is merged.
        const std::optional<ManagementError> merged =
            said([&] { library.merge({bad, "c300000000000000"}, good); });
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->what(), "Zelt could not read the records of 1 of 3 documents, so these were left "
                                  "unchanged: " + c.listed + ". The rest were changed.");
        EXPECT_EQ(userOf(library, "c300000000000000").duplicateOf, good);

        EXPECT_EQ(readFile(file), damaged) << "the record was left as it was";
        // The index row keeps the tag from before the damage: a failed edit neither empties the
        // row nor removes it.
        EXPECT_EQ(t.column(bad, "tags"), "kept");
    }

    // Nothing of several changed: said so, not that the rest were.
    test::TestLibrary t;
    // A fresh library in which neither identifier was ever added. The lambda runs at once and
    // gives the error's text, or nothing if no error came.
    const std::optional<std::string> none = [&]() -> std::optional<std::string> {
        try {
            t.library().setIgnored({"gone", "c300000000000000"}, true);
        } catch (const ManagementError& error) {
            return error.what();
        }
        return std::nullopt;
    }();
    // With no document behind them, the two are named by their identifiers instead of by a path.
    EXPECT_EQ(none, "Zelt could not read the records of 2 of 2 documents, so nothing was changed: "
                    "\u201Cgone\u201D (not found), \u201Cc300000000000000\u201D (not found).");
}

TEST(LibraryManagement, UnmergeKeepsWhatTheMergeCarried) {
    test::TestLibrary t;
    RecordFile a = makeRecord("a100000000000000", "a.pdf");
    a.user.tags = {"scan"};
    t.add(makeRecord("e100000000000000", "k.pdf"));
    t.add(a);
    t.library().merge({"a100000000000000"}, "e100000000000000");
    // The document that exists is set free although the other is missing, just as in the edits of
    // several documents above.
    EXPECT_THROW(t.library().unmerge({"a100000000000000", "gone"}), ManagementError);
    EXPECT_EQ(userOf(t.library(), "a100000000000000").duplicateOf, std::nullopt);
    EXPECT_EQ(t.column("a100000000000000", "status"), "processed");
    // The tag came from the version and stays with the main document: taking a merge apart undoes
    // the link, not what was carried over.
    EXPECT_EQ(userOf(t.library(), "e100000000000000").tags, IDs{"scan"});
    EXPECT_EQ(t.library().versions("e100000000000000"), IDs{});
}

TEST(LibraryManagement, DuplicateCandidates) {
    // Two documents pair when their file names agree without extension and case, or when date,
    // type and title all fit. A date needs 7 characters: “2023-04” has them, while “jún 24” has 6,
    // though 7 bytes. Two missing types agree, but a missing one and “lab” do not.
    const struct {
        const char* name;
        std::vector<std::tuple<std::string, std::string, Text, Text, Text>> rows;  // id, file, title, date, type
        // Titles compare by their words, without very short ones such as “of” or “CT”, against the
        // smaller set. “CT head” leaves only “head”, which the longer title contains, so they
        // pair; “Blood count results” and “Urine results today” share one word of three, so they
        // do not. Pairs join into groups: a and c share the stem x, b and d the stem y, and b and
        // c match by title, which gives a, b, c, d; e is a day off and stays out.
        std::vector<IDs> groups;
    } cases[] = {
        {"same stem whatever the dates",
         {{"b", "scan.pdf", "One", "2020", "x"}, {"a", "Scan.JPG", "Other", "2024-01-01", noText}},
         {{"a", "b"}}},
        {"a year alone is too vague",
         {{"a", "one.pdf", "Blood count", "2023", "lab"}, {"b", "two.pdf", "Blood count", "2023", "lab"}},
         {}},
        {"characters are counted, not bytes",
         {{"a", "one.pdf", "Blood count", "jún 24", "lab"}, {"b", "two.pdf", "Blood count", "jún 24", "lab"}},
         {}},
        {"a month is enough",
         {{"a", "one.pdf", "Blood count", "2023-04", "lab"}, {"b", "two.pdf", "Blood count", "2023-04", "lab"}},
         {{"a", "b"}}},
        {"types must agree",
         {{"a", "one.pdf", "Blood count", "2023-04", "lab"}, {"b", "two.pdf", "Blood count", "2023-04", noText}},
         {}},
        {"two without a type agree",
         {{"a", "one.pdf", "Blood count", "2023-04", noText}, {"b", "two.pdf", "Blood count", "2023-04", noText}},
         {{"a", "b"}}},
        {"word overlap ignores order and short words",
         {{"a", "one.pdf", "Blood count results", "2023-04-01", "lab"},
          {"b", "two.pdf", "Results of blood count", "2023-04-01", "lab"}},
         {{"a", "b"}}},
        {"a smaller set of one word",
         {{"a", "one.pdf", "CT head", "2023-04-01", "img"}, {"b", "two.pdf", "CT head and neck", "2023-04-01", "img"}},
         {{"a", "b"}}},
        {"too little overlap",
         {{"a", "one.pdf", "Blood count results", "2023-04-01", "lab"},
          {"b", "two.pdf", "Urine results today", "2023-04-01", "lab"}},
         {}},
        {"titles without words",
         {{"a", "one.pdf", "CT", "2023-04-01", "img"}, {"b", "two.pdf", "MR", "2023-04-01", "img"}},
         {}},
        {"matching is transitive",
         {{"c", "x.pdf", "Visit", "2023-04-01", "note"},
          {"a", "x.jpg", "Letter", "2020", "a"},
          {"b", "y.pdf", "Visit", "2023-04-01", "note"},
          {"d", "y.png", "Other", "2021", "b"},
          {"e", "lonely.pdf", "Visit", "2023-04-02", "note"}},
         {{"a", "b", "c", "d"}}},
        {"groups ordered by their first identifier",
         {{"z", "b.pdf", noText, noText, noText}, {"y", "a.pdf", noText, noText, noText},
          {"x", "b.png", noText, noText, noText}, {"w", "a.png", noText, noText, noText}},
         {{"w", "y"}, {"x", "z"}}},
    };
    test::TestLibrary t;
    for (const auto& c : cases) {
        // One library serves all cases, and they reuse the same identifiers, so the rows of the
        // case before have to go first.
        t.db().run("DELETE FROM documents", {});
        for (const auto& [id, file, title, date, type] : c.rows) row(t.db(), id, file, title, date, type);
        EXPECT_EQ(t.library().duplicateCandidates(), c.groups) << c.name;
    }

    // Missing documents, versions, ignored ones and other people's records never take part.
    t.db().run("DELETE FROM documents", {});
    // All five share the stem “scan”, so any row that was not filtered out would pair with a. The
    // last is “processed” like a and is kept out only by its note about another person.
    row(t.db(), "a", "scan.pdf", noText, noText, noText);
    row(t.db(), "b", "scan.png", noText, noText, noText, "missing");
    row(t.db(), "c", "scan.jpg", noText, noText, noText, "duplicate");
    row(t.db(), "d", "scan.tif", noText, noText, noText, "ignored");
    row(t.db(), "e", "scan.gif", noText, noText, noText, "processed", "It is about Anna, not you.");
    EXPECT_TRUE(t.library().duplicateCandidates().empty());
}

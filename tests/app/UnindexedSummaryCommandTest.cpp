#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

const char* const noneProcessed =
    "Zelt has not processed any document in the Medical folder yet, so the summary lists nothing from the "
    "documents.";

// The summary command on `root`, on the sample library's day, writing `pdf`.
Ran exportSummary(const fs::path& root, const fs::path& pdf) {
    return runZeltara(root, root.parent_path() / "home", {"-now", "2026-11-20", "-exportSummary", qtext(pdf)});
}

// The text of the summary's one page; none when the file is not a one-page PDF.
std::optional<std::string> pageText(const fs::path& pdf) {
    const auto document = zelt::PDFDocument::open(pdf);
    if (!document || document->pageCount() != 1) return std::nullopt;
    return document->text(0).value_or("");
}

// The page's text with every run of white space, a wrapped line's end included, as one space.
std::string flattened(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!space) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    return out;
}

fs::path databaseOf(const fs::path& root) { return zelt::LibraryPaths(root).databasePath(); }

void lostItsDocuments(const fs::path& root) {
    zelt::Database(databaseOf(root), false).execute("DELETE FROM documents;");
}

// How an index can lack the documents whose records are in the folder.
struct Lack {
    const char* name;
    std::function<void(const fs::path& root)> arrange;
};

const std::vector<Lack>& lacks() {
    static const std::vector<Lack> all{
        {"its database moved away", [](const fs::path& root) { fs::remove(databaseOf(root)); }},
        {"an empty database file", [](const fs::path& root) { fs::resize_file(databaseOf(root), 0); }},
        {"an index that lost its documents", lostItsDocuments},
        {"a rebuild of its index cut off", zelt::test::rebuildCutOff},
    };
    return all;
}

// With no other Zelt on the library, a summary is made from an index brought up to date with
// the record files: a copy of the sample library whose index lacks its documents gives the
// summary that the copy with its index gives. Only what the database alone holds (Apple
// Health and the measurement logs, imported again by hand) is left out of both; the run made
// from the record files says so (the sample's log and export are still in the folder) and
// ends with 3.
TEST(UnindexedSummaryCommand, WithNoOtherZeltTheIndexIsBroughtUpFromTheRecordsFirst) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const auto copyOfTheSample = [&](const std::string& name) {
        const fs::path root = copyOfTheSampleLibrary(dir, name);
        zelt::Database db(databaseOf(root), false);
        for (const char* table :
             {"health_samples", "health_daily", "health_types", "health_workouts", "health_ecg", "health_profile",
              "health_imports", "manual_measurements", "manual_imports", "manual_duplicates"})
            db.execute(std::string("DELETE FROM ") + table + ";");
        return root;
    };
    const fs::path indexed = copyOfTheSample("indexed");
    const Ran ranIndexed = exportSummary(indexed, dir / "indexed.pdf");
    ASSERT_EQ(ranIndexed.status, 0) << ranIndexed.errors;
    const std::optional<std::string> expected = pageText(dir / "indexed.pdf");
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->find("None found"), std::string::npos) << *expected;

    for (const Lack& lack : lacks()) {
        SCOPED_TRACE(lack.name);
        const fs::path root = copyOfTheSample(lack.name);
        lack.arrange(root);
        const fs::path pdf = dir / (std::string(lack.name) + ".pdf");
        const Ran ran = exportSummary(root, pdf);
        EXPECT_EQ(ran.status, 3) << ran.errors;
        EXPECT_EQ(pageText(pdf), expected);
        EXPECT_EQ(ran.errors.find(noneProcessed), std::string::npos) << ran.errors;
    }
#endif
}

// The documents of the sample library dated from 1 October 2026 taken out of its index, with
// every row that points at them, as in a database restored or synced from an older copy: their
// record files stay. How many were taken out.
std::int64_t indexOlderThanTheRecords(const fs::path& root) {
    zelt::Database db(databaseOf(root), false);
    const std::int64_t newer = db.scalar("SELECT COUNT(*) FROM documents WHERE doc_date >= '2026-10'", {});
    // The tables that point at a document go with it (their foreign keys cascade); the search
    // index has no key.
    db.execute(
        "DELETE FROM documents WHERE doc_date >= '2026-10';"
        "DELETE FROM search WHERE doc_id NOT IN (SELECT id FROM documents);");
    return newer;
}

// The page of the summary of an untouched copy of the sample library in `dir`; none when the
// run did not end with 0 or wrote no one-page PDF.
std::optional<std::string> pageOfTheWholeSample(const zelt::test::TempDir& dir) {
    const fs::path whole = copyOfTheSampleLibrary(dir, "whole");
    if (exportSummary(whole, dir / "whole.pdf").status != 0) return std::nullopt;
    return pageText(dir / "whole.pdf");
}

// A database older than the record files: with no other Zelt on the library, the run opens it
// as Zelt opens it, whose scan brings back the documents the index lacks, before it reads. The
// summary is that of the whole library, its latest values the newest (9 Nov 2026: LDL 2.18,
// glucose 5.9, not those of 13 Apr 2026), and the run ends with 0.
TEST(UnindexedSummaryCommand, WithNoOtherZeltAnIndexOlderThanTheRecordsIsScannedFirst) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const std::optional<std::string> expected = pageOfTheWholeSample(dir);
    ASSERT_TRUE(expected);
    for (const char* latest : {"2.18", "5.9", "9 Nov 2026"})
        ASSERT_NE(expected->find(latest), std::string::npos) << latest << "\n" << *expected;

    const fs::path older = copyOfTheSampleLibrary(dir, "older");
    ASSERT_EQ(indexOlderThanTheRecords(older), 7);
    const Ran ran = exportSummary(older, dir / "older.pdf");
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(pageText(dir / "older.pdf"), expected);
#endif
}

// The id of the document at `path` in the library's index.
std::string idAt(const fs::path& root, const std::string& path) {
    const auto rows = zelt::Database(databaseOf(root), true).query("SELECT id FROM documents WHERE path = ?", {path});
    return rows.empty() ? std::string() : rows.front().string("id").value_or("");
}

// What the user did in Zelt after the database's older copy was made: the 9 Nov check ignored
// (its values are no longer the latest) and the 12 Oct results retitled.
void editedInZelt(const fs::path& root) {
    const std::string check = idAt(root, "General practitioner/2026-11-09 Kontrola glykémie a lipidov.pdf");
    const std::string results = idAt(root, "Labs/2026-10 Výsledky MEDILAB.pdf");
    ASSERT_FALSE(check.empty());
    ASSERT_FALSE(results.empty());
    zelt::Library library(zelt::LibraryPaths(root), false);
    library.setIgnored({check}, true);
    library.updateUserEdits(results, [](zelt::UserEdits& edits) { edits.title = "Yearly results, October 2026"; });
}

// A file put in place of the library's database, as a restore or a sync puts it.
void putInPlaceOfTheDatabase(const fs::path& root, const fs::path& copy) {
    const fs::path arriving = databaseOf(root).string() + ".arriving";
    fs::copy_file(copy, arriving);
    fs::rename(arriving, databaseOf(root));
}

// A database older than the record files, whose records were changed since (restored or synced
// from an older copy): with no other Zelt on the library, the run's open indexes those records
// again before it reads, and the summary is the one of the library that was never put back:
// LDL 2.35 of 12 Oct as the latest, not 2.18 of the ignored 9 Nov check. The run ends with 0.
TEST(UnindexedSummaryCommand, WithNoOtherZeltADatabaseOlderThanItsRecordsGivesWhatTheRecordsSay) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const fs::path edited = copyOfTheSampleLibrary(dir, "edited");
    editedInZelt(edited);
    const Ran ranEdited = exportSummary(edited, dir / "edited.pdf");
    ASSERT_EQ(ranEdited.status, 0) << ranEdited.errors;
    const std::optional<std::string> expected = pageText(dir / "edited.pdf");
    ASSERT_TRUE(expected);
    EXPECT_NE(expected->find("2.35"), std::string::npos) << *expected;
    EXPECT_EQ(expected->find("2.18"), std::string::npos) << *expected;

    const fs::path older = copyOfTheSampleLibrary(dir, "older");
    fs::copy_file(databaseOf(older), dir / "older health.sqlite");
    editedInZelt(older);
    putInPlaceOfTheDatabase(older, dir / "older health.sqlite");
    const Ran ran = exportSummary(older, dir / "older.pdf");
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(pageText(dir / "older.pdf"), expected);
#endif
}

// With its database gone, the index is made anew from the record files, which do not hold
// what was imported into the database alone: the measurement log's readings and the Apple
// Health data. The summary is made without them; the run names each on standard error with
// how to bring it back and ends with 3 (made, but incomplete), and the page's footer does not
// name Apple Health among its sources.
TEST(UnindexedSummaryCommand, AfterARebuildWhatOnlyTheDatabaseHeldIsNamedAndTheRunEndsWith3) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const std::optional<std::string> wholePage = pageOfTheWholeSample(dir);
    ASSERT_TRUE(wholePage);
    ASSERT_NE(wholePage->find("Apple Health"), std::string::npos) << *wholePage;

    const fs::path root = copyOfTheSampleLibrary(dir, "rebuilt");
    fs::remove(databaseOf(root));
    const Ran ran = exportSummary(root, dir / "rebuilt.pdf");
    EXPECT_EQ(ran.status, 3) << ran.errors;
    for (const char* said :
         {"The visit summary was made, but is incomplete. Zelt made its index anew from the record files, which do "
          "not hold what was imported into the index before; it lacks:\n",
          "\nMeasurements/Domáci tlak a hmotnosť.xlsx: the readings of a measurement log; import it again in Zelt "
          "(select it in Documents, then Import…).\n",
          "\nHealth/export.zip: Apple Health data; import it again in Zelt (Activity, then Import export.zip…).\n"})
        EXPECT_NE(ran.errors.find(said), std::string::npos) << said << "\n" << ran.errors;
    const std::optional<std::string> page = pageText(dir / "rebuilt.pdf");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->find("Apple Health"), std::string::npos) << *page;
#endif
}

// A bring-up this run may not write (the database file another user's, or a full disk) is
// told in words and ends the run with 1: no summary is made from an index that lacks what the
// run could not bring back, all of the documents or some.
TEST(UnindexedSummaryCommand, ABringUpThatCannotWriteEndsWith1InWords) {
    const std::optional<QStringList> through = withoutReadingPastModes();
    if (!through) GTEST_SKIP() << "no way to run the program without writing past modes";
    const std::vector<Lack> cases{
        {"an index that lost its documents", lostItsDocuments},
        {"an index that lost some",
         [](const fs::path& root) {
             zelt::Database(databaseOf(root), false).execute("DELETE FROM documents WHERE path LIKE '%Urine%';");
         }},
    };
    for (const Lack& lack : cases) {
        SCOPED_TRACE(lack.name);
        zelt::test::TempDir dir;
        const fs::path root = dir / "Medical";
        zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        zelt::test::put(root / "Labs/2026-10-02 Urine.txt", "Urine\nProtein negative\n");
        zelt::Library(zelt::LibraryPaths(root), false).scan();
        lack.arrange(root);
        const zelt::test::ModeForScope notWritable(
            databaseOf(root), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        const Ran ran = runZeltara(root, dir / "home",
                                   {"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")}, *through);
        EXPECT_EQ(ran.status, 1) << ran.errors;
        EXPECT_NE(ran.errors.find("Visit summary export failed: Could not open the library: Zelt could not bring its "
                                  "index of the Medical folder " +
                                  root.string() +
                                  " up to date, so nothing was read from it. The library's database is read-only."),
                  std::string::npos)
            << ran.errors;
        EXPECT_FALSE(fs::exists(dir / "Summary.pdf"));
    }
}

// Beside a running Zelt the run may not rebuild the index, and a summary from an index that
// lacks the folder's documents would leave them out: it is refused in words, and nothing of
// the library is written.
TEST(UnindexedSummaryCommand, BesideARunningZeltAnIndexThatLacksItsDocumentsIsRefused) {
    const std::string tryAgain =
        "; scan the folder in Zelt (Ctrl+R) and try again once the scan has finished, or quit Zelt and try again.";
    const std::map<std::string, std::string> said{
        {"its database moved away", "Zelt has not indexed the Medical folder {} yet" + tryAgain},
        {"an empty database file", "Zelt has not indexed the Medical folder {} yet" + tryAgain},
        {"an index that lost its documents", "Zelt's index of the Medical folder {} is incomplete" + tryAgain},
        {"a rebuild of its index cut off", "Zelt's index of the Medical folder {} is incomplete" + tryAgain},
    };
    for (const Lack& lack : lacks()) {
        SCOPED_TRACE(lack.name);
        zelt::test::TempDir dir;
        const fs::path root = dir / "Medical";
        zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        zelt::test::put(root / "Labs/2026-10-02 Urine.txt", "Urine\nProtein negative\n");
        zelt::Library(zelt::LibraryPaths(root), false).scan();
        lack.arrange(root);
        const OnlyToRead runningZelt(root, OnlyToRead::Because::anotherZelt);
        ASSERT_TRUE(runningZelt.held());
        const auto before = dataFiles(root);

        const Ran ran = exportSummary(root, dir / "Summary.pdf");
        EXPECT_EQ(ran.status, 1) << ran.errors;
        std::string text = said.at(lack.name);
        text.replace(text.find("{}"), 2, root.string());
        EXPECT_NE(ran.errors.find("Visit summary export failed: Could not open the library: " + text),
                  std::string::npos)
            << ran.errors;
        EXPECT_FALSE(fs::exists(dir / "Summary.pdf"));
        EXPECT_EQ(dataFiles(root), before) << "the run wrote the library";
    }
}

// How an index that lists documents can be behind its record files, and whether that keeps a
// run that may not bring it up to date from making a summary.
struct Behind {
    const char* name;
    std::function<void(const fs::path& root)> arrange;
    bool refused;
};

// Sets the modification time of every record file of the library to `seconds` since 1970.
void datedRecordFiles(const fs::path& root, std::int64_t seconds) {
    zelt::Library library(zelt::LibraryPaths(root), true);
    for (const std::string& id : library.allRecordIDs()) {
        fs::last_write_time(library.recordPath(id),
                            fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
    }
}

const std::vector<Behind>& behinds() {
    static const std::vector<Behind> all{
        {"an index that lacks one of its documents",
         [](const fs::path& root) {
             zelt::Database(databaseOf(root), false).execute("DELETE FROM documents WHERE path LIKE '%Urine%';");
         },
         true},
        {"an index older than its records",
         [](const fs::path& root) {
             const fs::path copy = root.parent_path() / "older health.sqlite";
             fs::copy_file(databaseOf(root), copy);
             zelt::Library library(zelt::LibraryPaths(root), false);
             library.updateUserEdits(idAt(root, "Labs/2026-10-01 Blood count.txt"),
                                     [](zelt::UserEdits& edits) { edits.title = "Full blood count"; });
             putInPlaceOfTheDatabase(root, copy);
         },
         true},
        {"record files only copied since they were indexed",
         [](const fs::path& root) { datedRecordFiles(root, 1'800'000'000); }, false},
    };
    return all;
}

// Beside a running Zelt, or on a library this run cannot write, the run may not bring the index
// up to date: an index that lacks some of the folder's documents, or holds older values than
// their records (its database put back from an older copy), would give older values as
// current. It is refused in words, the run ends with 1 and writes nothing of the library; beside
// a running Zelt, which scans only when it opens the library or is asked to, the words say to
// scan in Zelt or quit it, and after that scan the run makes the summary. Record files only
// copied since they were indexed (their records unchanged) are no reason.
TEST(UnindexedSummaryCommand, BesideARunningZeltOrReadOnlyAnIndexBehindItsRecordsIsRefused) {
    const std::optional<QStringList> strict = withoutReadingPastModes();
    for (const bool readOnly : {false, true}) {
        if (readOnly && !strict) continue;
        for (const Behind& behind : behinds()) {
            SCOPED_TRACE(std::string(readOnly ? "read-only, " : "beside a running Zelt, ") + behind.name);
            zelt::test::TempDir dir;
            const fs::path root = dir / "Medical";
            zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
            zelt::test::put(root / "Labs/2026-10-02 Urine.txt", "Urine\nProtein negative\n");
            zelt::Library(zelt::LibraryPaths(root), false).scan();
            behind.arrange(root);
            const OnlyToRead onlyToRead(root,
                                        readOnly ? OnlyToRead::Because::readOnly : OnlyToRead::Because::anotherZelt);
            ASSERT_TRUE(onlyToRead.held());
            const auto before = dataFiles(root);

            const Ran ran =
                runZeltara(root, dir / "home", {"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")},
                           readOnly ? *strict : QStringList{});
            EXPECT_EQ(dataFiles(root), before) << "the run wrote the library";
            if (!behind.refused) {
                EXPECT_EQ(ran.status, 0) << ran.errors;
                EXPECT_TRUE(pageText(dir / "Summary.pdf"));
                continue;
            }
            EXPECT_EQ(ran.status, 1) << ran.errors;
            EXPECT_NE(ran.errors.find("Visit summary export failed: Could not open the library: Zelt's index of the "
                                      "Medical folder " +
                                      root.string() +
                                      " is older than its record files (it lacks documents or changes made to them)" +
                                      (readOnly ? " and cannot be brought up to date while the folder is read-only."
                                                : "; scan the folder in Zelt (Ctrl+R) and try again once the scan "
                                                  "has finished, or quit Zelt and try again.")),
                      std::string::npos)
                << ran.errors;
            EXPECT_FALSE(fs::exists(dir / "Summary.pdf"));
            if (readOnly) continue;
            // What the refusal says works: once the running Zelt has scanned (Ctrl+R), the run
            // makes the summary.
            zelt::Library(zelt::LibraryPaths(root), false).scan();
            const Ran again = exportSummary(root, dir / "Summary.pdf");
            EXPECT_EQ(again.status, 0) << again.errors;
            EXPECT_TRUE(pageText(dir / "Summary.pdf"));
        }
    }
}

// A folder Zelt has never opened is indexed as Zelt's open indexes it, and a summary of
// documents none of which has been processed yet says so on its page, above its "None found",
// and on standard error.
TEST(UnindexedSummaryCommand, SaysWhenNoDocumentHasBeenProcessedYet) {
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::test::put(root / "Labs/2026-10-02 Urine.txt", "Urine\nProtein negative\n");

    const Ran ran = exportSummary(root, dir / "Summary.pdf");
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_NE(ran.errors.find(noneProcessed), std::string::npos) << ran.errors;
    const std::optional<std::string> text = pageText(dir / "Summary.pdf");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("None found in the documents."), std::string::npos) << *text;
    EXPECT_NE(flattened(*text).find(noneProcessed), std::string::npos) << "the page does not say so\n" << *text;
    EXPECT_EQ(zelt::Library(zelt::LibraryPaths(root), true).allRecordIDs().size(), 2U);
}

}  // namespace
}  // namespace zeltara::test

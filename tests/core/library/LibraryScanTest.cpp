#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "ZeltCore/library/FileHashing.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/library/ScanLibrary.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using test::counts;
using test::dicomFile;
using test::hashOf;
using test::idOf;
using test::put;
using test::ScanLibrary;

TEST(ScanSummary, DescriptionListsTheCountsInOrder) {
    EXPECT_EQ(counts(1, 2, 3, 12, 4).description(), "12 documents (1 new, 2 moved/renamed, 3 missing), 4 imaging studies");
    EXPECT_EQ(ScanSummary{}.description(), "0 documents (0 new, 0 moved/renamed, 0 missing), 0 imaging studies");
}

TEST(LibrarySHA256, HashesWholeFilesAcrossChunksAndRefusesWhatItCannotRead) {
    test::TempDir dir;
    put(dir / "empty", "");
    put(dir / "abc", "abc");
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 251);
    put(dir / "large", large);
    EXPECT_EQ(Library::sha256(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Library::sha256(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Library::sha256(dir / "large"), hashOf(large));

    ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
    EXPECT_THROW(Library::sha256(dir / "pipe.pdf"), fs::filesystem_error);  // and does not block
    EXPECT_THROW(Library::sha256(dir / "absent.pdf"), fs::filesystem_error);
    EXPECT_THROW(Library::sha256(dir.path()), fs::filesystem_error);
}

TEST(LibrarySHA256, SeveralFilesAtOnceEachWithItsHashOrItsReason) {
    test::TempDir dir;
    std::vector<hashing::Job> jobs;
    for (int i = 0; i < 9; ++i) {
        put(dir / std::to_string(i), std::string(static_cast<std::size_t>(i) * 300'000, static_cast<char>('a' + i)));
        jobs.push_back({dir / std::to_string(i)});
    }
    jobs.push_back({dir / "absent"});
    jobs.push_back({dir.path()});
    hashing::hashAll(jobs);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(jobs[i].hash, hashOf(std::string(static_cast<std::size_t>(i) * 300'000, static_cast<char>('a' + i))));
        EXPECT_EQ(jobs[i].error, "");
    }
    // In the words the scan names them with.
    EXPECT_EQ(jobs[9].error, "it is no longer there");
    EXPECT_EQ(jobs[10].error, "not a regular file");  // a folder
    EXPECT_EQ(jobs[10].hash, "");
}

TEST_F(ScanLibrary, SelectsDocumentsAndGivesEachNewFileARecord) {
    put(medical / "Labs/blood.pdf", "blood");
    put(medical / "Scan.PDF", "scan");
    put(medical / "Notes/visit.txt", "visit");
    put(medical / "slides.pptx", "slides");
    put(medical / "Sub/Zelt/deep.md", "deep");       // only the top support folder is skipped
    put(medical / "notes.JSON", "json");             // not a document extension
    put(medical / "Notes/visit.en.md", "english");
    put(medical / "AGENTS.md", "agents");
    put(medical / ".hidden.pdf", "hidden");
    put(medical / ".Hidden/in.pdf", "hidden folder");
    put(medical / "Zelt/inside.pdf", "support");
    put(medical / "Tool.app/readme.pdf", "bundle");
    put(medical / "x/apple_health_export/e.pdf", "health");
    put(medical / "Export/export.zip", "zip");
    put(medical / "Export/sub/y.pdf", "beside the export");
    // A radiology disc: its reports are documents, its pictures and subfolders are not.
    put(medical / "MR/DICOMDIR", "");
    put(medical / "MR/report.pdf", "report");
    put(medical / "MR/letter.docx", "letter");
    put(medical / "MR/picture.png", "picture");
    put(medical / "MR/notes.txt", "disc notes");
    put(medical / "MR/sub/other.pdf", "inside the disc");
    put(medical / "MR/sub/IM1", dicomFile({{DICOMHeader::modality, "MR"}}));

    EXPECT_EQ(scan(), counts(7, 0, 0, 7, 1));
    EXPECT_EQ(library.allRecordIDs().size(), 7u);

    const RecordFile blood = record("blood");
    EXPECT_EQ(blood.sha256, hashOf("blood"));
    EXPECT_EQ(blood.path, "Labs/blood.pdf");
    EXPECT_EQ(blood.filename, "blood.pdf");
    EXPECT_EQ(blood.fileType, FileType::pdf);
    EXPECT_EQ(blood.byteSize, 5);
    EXPECT_EQ(blood.status, DocumentStatus::new_);
    EXPECT_EQ(blood.addedAt, test::scanMoment);
    EXPECT_TRUE(blood.fileModifiedAt);
    EXPECT_EQ(blood.user, UserEdits{});
    EXPECT_EQ(record("scan").fileType, FileType::pdf);
    EXPECT_EQ(record("visit").fileType, FileType::text);
    EXPECT_EQ(record("slides").status, DocumentStatus::unsupported);
    EXPECT_EQ(record("deep").path, "Sub/Zelt/deep.md");
    EXPECT_EQ(record("letter").fileType, FileType::office);
    EXPECT_EQ(indexedStatus("blood"), "new");

    const auto studies = library.imagingStudies();
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_THAT(studies[0].reportDocumentIds, ::testing::UnorderedElementsAre(idOf("report"), idOf("letter")));

    // Nothing changed: a rescan touches nothing.
    EXPECT_EQ(scan(), counts(0, 0, 0, 7, 1));
}

TEST_F(ScanLibrary, FollowsMovedEditedRemovedAndReturningFiles) {
    put(medical / "a.pdf", "first");
    put(medical / "b.pdf", "second");
    put(medical / "c.pdf", "third");
    put(medical / "d.xlsx", "sheet");
    ASSERT_EQ(scan(), counts(4, 0, 0, 4));
    RecordFile processed = record("third");
    processed.status = DocumentStatus::processed;
    processed.processing = ProcessingInfo{};
    library.saveRecord(processed);

    fs::create_directories(medical / "Moved");
    fs::rename(medical / "a.pdf", medical / "Moved/renamed.pdf");  // moved: same id, new path
    put(medical / "b.pdf", "second, edited");                      // edited: a new document
    fs::remove(medical / "c.pdf");
    fs::remove(medical / "d.xlsx");
    EXPECT_EQ(scan(), counts(1, 1, 3, 2));
    EXPECT_EQ(record("first").path, "Moved/renamed.pdf");
    EXPECT_EQ(record("first").filename, "renamed.pdf");
    EXPECT_EQ(record("second").status, DocumentStatus::missing);
    EXPECT_EQ(record("second, edited").status, DocumentStatus::new_);
    EXPECT_EQ(record("third").status, DocumentStatus::missing);
    EXPECT_EQ(indexedStatus("third"), "missing");

    // Missing records are left alone by the next scan.
    EXPECT_EQ(scan(), counts(0, 0, 0, 2));

    // Returning files count as moved even at their old path and get back a fitting status.
    put(medical / "c.pdf", "third");
    put(medical / "elsewhere/d.xlsx", "sheet");
    put(medical / "b.pdf", "second");
    EXPECT_EQ(scan(), counts(0, 3, 1, 4));
    EXPECT_EQ(record("third").status, DocumentStatus::processed);
    EXPECT_EQ(record("third").path, "c.pdf");
    EXPECT_EQ(record("sheet").status, DocumentStatus::unsupported);
    EXPECT_EQ(record("sheet").path, "elsewhere/d.xlsx");
    EXPECT_EQ(record("second").status, DocumentStatus::new_);
    EXPECT_EQ(record("second, edited").status, DocumentStatus::missing);  // b.pdf now holds the old bytes again
}

TEST_F(ScanLibrary, IdenticalCopiesShareOneRecordWhosePathStaysPut) {
    put(medical / "a/copy.pdf", "same bytes");
    put(medical / "b/copy.pdf", "same bytes");
    EXPECT_EQ(scan(), counts(1, 0, 0, 1));
    EXPECT_EQ(record("same bytes").path, "a/copy.pdf");
    EXPECT_EQ(scan(), counts(0, 0, 0, 1));
    EXPECT_EQ(record("same bytes").path, "a/copy.pdf");

    // The stored copy goes away: the record follows the one that is left.
    fs::remove(medical / "a/copy.pdf");
    EXPECT_EQ(scan(), counts(0, 1, 0, 1));
    EXPECT_EQ(record("same bytes").path, "b/copy.pdf");
}

// Files are identified chunk by chunk and records written while later chunks are still being
// hashed: a record whose path is a copy listed in a later chunk must keep it, and a record
// whose file went elsewhere must still follow it.
TEST_F(ScanLibrary, CopiesAndMovesAcrossChunksAreJudgedOnceEveryFileIsKnown) {
    put(medical / "zz/late.pdf", "shared");
    put(medical / "zz/moving.pdf", "moving");
    ASSERT_EQ(scan(), counts(2, 0, 0, 2));

    // Listed before the stored paths and separated from them by more files than a chunk holds.
    put(medical / "aa/early.pdf", "shared");
    fs::create_directories(medical / "ab");
    fs::rename(medical / "zz/moving.pdf", medical / "ab/moved.pdf");
    for (int i = 0; i < 450; ++i) put(medical / "m" / (std::to_string(1000 + i) + ".txt"), "filler " + std::to_string(i));

    EXPECT_EQ(scan(), counts(450, 1, 0, 452));
    EXPECT_EQ(record("shared").path, "zz/late.pdf");
    EXPECT_EQ(record("moving").path, "ab/moved.pdf");
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents WHERE path = 'ab/moved.pdf'", {}), 1);
}

// A new document's two rows are written without a savepoint of their own: when its search row
// cannot be written, its documents row is taken back, and the documents before it keep theirs.
TEST_F(ScanLibrary, ANewDocumentWhoseSearchRowFailsLeavesNoRowAndIsIndexedNextTime) {
    put(medical / "a.pdf", "first");
    put(medical / "b broken.pdf", "second");
    Database& db = library.db();
    // A plain table in place of the full-text one, refusing the second document's text.
    db.execute("DROP TABLE search; CREATE TABLE search(doc_id, page, lang, text CHECK (text NOT LIKE '%broken%'));");
    EXPECT_THROW(scan(), DatabaseError);
    EXPECT_EQ(indexedStatus("first"), "new");
    EXPECT_EQ(indexedStatus("second"), std::nullopt);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM search", {}), 1);

    db.execute("CREATE TABLE kept AS SELECT * FROM search; DROP TABLE search; ALTER TABLE kept RENAME TO search;");
    EXPECT_EQ(scan(), counts(0, 0, 0, 2));
    EXPECT_EQ(indexedStatus("second"), "new");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM search", {}), 2);
}

TEST_F(ScanLibrary, TheFileCacheSparesUnchangedFilesFromHashing) {
    put(medical / "a.pdf", "cached");
    ASSERT_EQ(scan().added, 1);
    struct stat status {};
    ASSERT_EQ(::stat((medical / "a.pdf").c_str(), &status), 0);
    const auto rows = library.db().query("SELECT byte_size, mtime, sha256 FROM file_cache WHERE path = 'a.pdf'", {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("byte_size"), 6);
    EXPECT_DOUBLE_EQ(*rows[0].real("mtime"), status.st_mtim.tv_sec + status.st_mtim.tv_nsec / 1e9);
    EXPECT_EQ(rows[0].string("sha256"), hashOf("cached"));

    // A row that matches path, size and time is believed: the file is not read again.
    const std::string planted = std::string(16, 'f') + std::string(48, '0');
    library.db().run("UPDATE file_cache SET sha256 = ? WHERE path = 'a.pdf'", {planted});
    EXPECT_EQ(scan(), counts(1, 0, 1, 1));
    EXPECT_TRUE(library.loadRecord(planted.substr(0, 16)));

    // A different modification time forces a new hash and replaces the row.
    const timeval times[2] = {{1'600'000'000, 0}, {1'600'000'000, 500'000}};
    ASSERT_EQ(::utimes((medical / "a.pdf").c_str(), times), 0);
    EXPECT_EQ(scan(), counts(0, 1, 1, 1));
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM file_cache", {}), 1);
    EXPECT_EQ(*library.db().query("SELECT mtime FROM file_cache", {})[0].real("mtime"), 1'600'000'000.5);

    // Without a modification time the row keeps 0.
    library.cachedHash(medical / "a.pdf", "timeless.pdf", 6, std::nullopt);
    EXPECT_EQ(*library.db().query("SELECT mtime FROM file_cache WHERE path = 'timeless.pdf'", {})[0].real("mtime"), 0.0);
}

TEST_F(ScanLibrary, RepairsDamagedRecordsAndMissingRows) {
    put(medical / "a.pdf", "damaged");
    put(medical / "b.pdf", "unindexed");
    ASSERT_EQ(scan().added, 2);

    const fs::path recordFile = library.recordPath(idOf("damaged"));
    writeFileAtomically(recordFile, "{\"id\": ");
    library.db().run("DELETE FROM documents WHERE id = ?", {idOf("unindexed")});

    // The damaged record is kept aside, named, and made anew, not counted as a new document; the
    // record without a row is indexed again without being counted.
    const std::string kept = "Zelt/Data/records/" + idOf("damaged") + "/record.json.damaged";
    ScanSummary repaired = counts(0, 0, 0, 2);
    repaired.unreadable = {"a.pdf: its record could not be read and was made anew; the old one is kept as " + kept};
    repaired.madeAnew = repaired.unreadable;
    EXPECT_EQ(scan(), repaired);
    EXPECT_EQ(record("damaged").status, DocumentStatus::new_);
    EXPECT_EQ(readFile(fs::path(recordFile) += ".damaged"), "{\"id\": ");
    EXPECT_EQ(indexedStatus("unindexed"), "new");

    writeFileAtomically(recordFile, "[]");
    const ScanSummary again = scan();
    EXPECT_EQ(again.added, 0);
    EXPECT_THAT(again.unreadable, ::testing::ElementsAre(::testing::EndsWith(kept + "-2")));
    EXPECT_EQ(readFile(fs::path(recordFile) += ".damaged-2"), "[]");
}

// A record that cannot be read (cut short by a failed sync or a disk error) is made anew, and the
// scan names the file, that its record could not be read and where the old one is kept, in its
// summary and the log. The user's edits that the index's row tells apart are carried into the
// new record: notes, tags, the ignore, a date and a main document set by hand, and a title or
// document type unlike the ones the index would give the document by itself. An extraction
// written since the row was derived (a run whose record was never indexed) cannot tell them
// apart: the row's title is then not taken for the user's. A row the index no longer holds
// carries nothing.
TEST_F(ScanLibrary, ARecordThatCannotBeReadIsNamedAndTheEditsTheIndexHoldsAreKept) {
    struct Case {
        const char* path;
        std::optional<std::string> extractionTitle;
        std::function<void(UserEdits&)> edit;
        bool inIndex;
        UserEdits kept;
        // An extraction written after the row was derived, with this title.
        std::optional<std::string> newerExtractionTitle = std::nullopt;
    };
    UserEdits everything;
    everything.title = "Blood count, March";
    everything.date = "2024-03";
    everything.documentType = "referral";
    everything.tags = {"blood", "yearly"};
    everything.notes = "fasting";
    everything.ignored = true;
    everything.duplicateOf = idOf("Lipids/2024-04.pdf");
    UserEdits retitled;
    retitled.title = "Lipids, April";
    UserEdits retyped;
    retyped.documentType = "prescription";
    const std::vector<Case> cases{
        {"Labs/2024-03.pdf", std::nullopt, [&](UserEdits& edits) { edits = everything; }, true, everything},
        {"Lipids/2024-04.pdf", "Lipid panel", [](UserEdits& edits) { edits.title = "Lipids, April"; }, true, retitled},
        {"Lipids/2024-05.pdf", "Lipid panel", [](UserEdits&) {}, true, {}},
        {"Lipids/2024-06.pdf", "Lipid panel", [](UserEdits& edits) { edits.documentType = "prescription"; }, true,
         retyped},
        {"Lipids/2024-07.pdf", "Lipid panel", [](UserEdits&) {}, true, {}, "Lipid panel, July"},
        {"Notes/untitled.pdf", std::nullopt, [](UserEdits&) {}, true, {}},
        {"Notes/unindexed.pdf", std::nullopt, [](UserEdits& edits) { edits.notes = "lost"; }, false, {}},
    };
    for (const Case& c : cases) put(medical / c.path, c.path);
    ASSERT_EQ(scan().added, static_cast<std::int64_t>(cases.size()));
    for (const Case& c : cases) {
        const std::string id = idOf(c.path);
        if (c.extractionTitle) library.write(test::makeExtraction(*c.extractionTitle), library.extractionPath(id));
        library.index(id);
        library.updateUserEdits(id, c.edit);
        if (!c.inIndex) library.db().run("DELETE FROM documents WHERE id = ?", {id});
        if (c.newerExtractionTitle) {
            library.write(test::makeExtraction(*c.newerExtractionTitle), library.extractionPath(id));
        }
        const std::string bytes = *readFile(library.recordPath(id));
        writeFileAtomically(library.recordPath(id), bytes.substr(0, bytes.size() / 2));
    }

    const test::LogCapture log;
    const ScanSummary summary = scan();
    EXPECT_EQ(summary.added, 0);
    ASSERT_EQ(summary.unreadable.size(), cases.size());
    EXPECT_EQ(summary.madeAnew, summary.unreadable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string id = idOf(c.path);
        const bool carried = c.kept != UserEdits{};
        const std::string entry = std::string(c.path) + ": its record could not be read and was made anew" +
                                  (carried ? " with the edits the index held" : "") +
                                  "; the old one is kept as Zelt/Data/records/" + id + "/record.json.damaged";
        EXPECT_THAT(summary.unreadable, ::testing::Contains(entry));
        EXPECT_THAT(log.shownLines(), ::testing::Contains("Scan: " + entry));
        EXPECT_EQ(record(c.path).user, c.kept);
        EXPECT_TRUE(fs::exists(fs::path(library.recordPath(id)) += ".damaged"));
    }
    EXPECT_EQ(indexedStatus("Labs/2024-03.pdf"), "ignored");
    const auto retypedRow =
        library.db().query("SELECT document_type FROM documents WHERE id = ?", {idOf("Lipids/2024-06.pdf")});
    ASSERT_EQ(retypedRow.size(), 1U);
    EXPECT_EQ(retypedRow.front().string("document_type"), "prescription");
}

TEST_F(ScanLibrary, AnEmptiedFolderMarksEveryRecordMissing) {
    put(medical / "a.pdf", "a");
    put(medical / "b/c.txt", "c");
    ASSERT_EQ(scan().added, 2);
    fs::remove_all(medical / "b");
    fs::remove(medical / "a.pdf");
    EXPECT_EQ(scan(), counts(0, 0, 2, 0));
    EXPECT_EQ(record("a").status, DocumentStatus::missing);
    EXPECT_EQ(record("c").status, DocumentStatus::missing);
}

// A record's id is the name of its folder and the start of its digest; a record that says
// otherwise (copied or restored from elsewhere) is damaged, and nothing is written anywhere else.
TEST(LibraryScan, ARecordWhoseIDIsNotItsFolderIsKeptAsideAndNothingIsWrittenElsewhere) {
    test::TempDir parent;
    const fs::path medical = parent / "Medical";
    Library library(LibraryPaths(medical), false);
    put(medical / "a.pdf", "present");
    put(medical / "b.pdf", "other");
    ASSERT_EQ(library.scan().added, 2);

    const std::string present = idOf("present");
    const std::string other = idOf("other");
    auto forge = [&](const std::string& folder, const std::string& id, const std::string& status) {
        nlohmann::json json = nlohmann::json::parse(*readFile(library.recordPath(present)));
        json["id"] = id;
        json["status"] = status;
        fs::create_directories(library.paths().recordDir(folder));
        writeFileAtomically(library.recordPath(folder), json.dump());
    };
    forge(present, "../../../../outside/evil", "processed");  // a present file's record
    forge("0123456789abcdef", "../../../../elsewhere/evil", "new");  // a record of no present file
    forge(other, present, "processed");  // another document's id
    EXPECT_FALSE(library.loadRecord(present));
    EXPECT_FALSE(library.loadRecord(other));
    EXPECT_FALSE(library.loadRecord("0123456789abcdef"));
    EXPECT_FALSE(library.loadRecord("../Data/records/" + present));

    // Both are made anew as the index tells them; neither counts as a new document.
    const ScanSummary summary = library.scan();
    EXPECT_EQ(summary.added, 0);
    EXPECT_EQ(summary.madeAnew.size(), 2U);
    EXPECT_EQ(summary.missing, 0);
    EXPECT_FALSE(fs::exists(parent / "outside"));
    EXPECT_FALSE(fs::exists(parent / "elsewhere"));
    EXPECT_EQ(library.loadRecord(present)->path, "a.pdf");
    EXPECT_EQ(library.loadRecord(other)->path, "b.pdf");
    EXPECT_TRUE(fs::exists(fs::path(library.recordPath(present)) += ".damaged"));
    EXPECT_TRUE(fs::exists(fs::path(library.recordPath(other)) += ".damaged"));
    EXPECT_EQ(nlohmann::json::parse(*readFile(library.recordPath("0123456789abcdef")))["id"], "../../../../elsewhere/evil");
    EXPECT_THROW(library.saveRecord(RecordFile("../../x", std::string(64, 'a'), "x.pdf", FileType::pdf, 1, std::nullopt)),
                 std::exception);
}

// Temporary files of writes that were cut off (".record.json.XXXXXX", a mail export's
// ".zelt-….pdf.XXXXXX") are removed by the next scan once they are old enough not to belong to
// a write under way.
TEST_F(ScanLibrary, RemovesTemporariesOfWritesThatWereCutOff) {
    put(medical / "a.pdf", "a");
    ASSERT_EQ(scan().added, 1);
    const fs::path folder = library.paths().recordDir(idOf("a"));
    const fs::path stale = folder / ".record.json.Ab12Cd";
    const fs::path stalePage = folder / "pages/.0001.json.Zz9Yx8";
    const fs::path fresh = folder / ".extraction.json.Qw3Er4";
    const fs::path foreign = folder / ".notes";
    for (const fs::path& file : {stale, stalePage, fresh, foreign}) put(file, "{\"openai_api_key\": \"sk-1\"}");
    const timeval old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    for (const fs::path& file : {stale, stalePage, foreign}) ASSERT_EQ(::utimes(file.c_str(), old), 0);

    // A mail export's attachment cut off in the Mail folder: ours, and the older form.
    const fs::path mail = medical / "Mail";
    const fs::path staleMail = mail / ".zelt-2014-03-13 - report-264.pdf.PgeH71";
    const fs::path olderForm = mail / ".2014-03-13 - report-265.pdf.Ab12Cd";
    const fs::path freshMail = mail / ".zelt-2014-03-14 - report.pdf.Qw3Er4";
    const fs::path userFile = mail / ".hidden-notes";
    for (const fs::path& file : {staleMail, olderForm, freshMail, userFile}) put(file, "%PDF part");
    for (const fs::path& file : {staleMail, olderForm, userFile}) ASSERT_EQ(::utimes(file.c_str(), old), 0);

    EXPECT_EQ(scan().added, 0);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(stalePage));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(library.loadRecord(idOf("a")));
    EXPECT_FALSE(fs::exists(staleMail));
    EXPECT_FALSE(fs::exists(olderForm));
    EXPECT_TRUE(fs::exists(freshMail));
    EXPECT_TRUE(fs::exists(userFile));
}

/*
 * Exercises the whole life of a backup file against temporary libraries: create, read the
 * manifest, verify, restore, and the ways each can fail. Most tests fill a library, write one
 * backup into a separate temporary folder, then compare what comes back with the manifest or with
 * the files on disk. Where a mismatch or a bad list is needed, the backup is made by hand from a
 * manifest and a separate list of contents, so the two can disagree. Progress callbacks serve as
 * hooks as well: their step texts mark the moment at which a test stops the work or changes the
 * library, so a reworded step text can disarm such a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stop_token>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/ChildProcess.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/FixtureLibrary.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// Shared so that tests can compare a file that has been through a backup with the very bytes that
// went in. Only the bytes matter here; it is not a complete PDF.
const std::string pdf = "%PDF-1.4 blood count";

// Each file stands for one rule of what gets collected. The hidden note must be kept, and so must
// "meeting-journal", whose name ends like a database journal though no database lies beside it.
// The journal of health.sqlite and the pre-restore copy must be left out. The record and the
// health import supply the document count and the export date that the manifest is checked for.
void fill(test::TestLibrary& t) {
    t.file("Labs/2024 krvný obraz.pdf", pdf);
    t.file("Photos/scan.jpg", std::string(200000, 'j'));
    t.file(".hidden-note.txt", "hidden");
    t.file("Notes/meeting-journal", "a diary, not a database journal");
    t.file("Zelt/Data/health.sqlite-journal", "stale journal");
    t.file("Zelt/Data/health.pre-restore-2024-01-01T10-00-00Z.sqlite", "old copy");
    t.add(test::makeRecord("a100000000000000", "Labs/2024 krvný obraz.pdf"), test::makeExtraction("Blood count"));
    t.db().execute("INSERT INTO health_imports(export_date) VALUES ('2024-05-01 10:00:00 +0200');");
}

// Runs the action and hands back the BackupError it threw, so a test can look at both its kind and
// its text. An exception of another type passes through and fails the test by itself.
Backup::BackupError backupError(const std::function<void()>& action) {
    try {
        action();
    } catch (const Backup::BackupError& error) {
        return error;
    }
    // A return value is still needed when nothing was thrown. The recorded failure is what counts,
    // as the placeholder error has the very kind that some callers expect and would satisfy their
    // comparison.
    ADD_FAILURE() << "no BackupError";
    return Backup::BackupError::notABackup();
}

}  // namespace

TEST(BackupRoundTrip, CreateVerifyAndRestoreIntoANewFolder) {
    // The same round trip runs without and with a password, since the results may differ only in
    // the encrypted flag and in the text of the last progress step.
    for (const std::optional<std::string>& password : {std::optional<std::string>(), std::optional<std::string>("tajné")}) {
        SCOPED_TRACE(password.value_or("no password"));
        test::TestLibrary t;
        fill(t);
        test::TempDir out;
        const fs::path file = out / "Medical.zeltbackup";
        test::ProgressLog log;
        const Backup::Manifest manifest =
            Backup::create(t.library(), file, {true, true, password}, log.callback()).manifest;

        const std::string writing = password ? "Writing the backup file (AES-256 encrypted)…" : "Writing the backup file…";
        // The exact list also fixes the order of the phases. Other tests rely on it: they change
        // the library at "Snapshotting the database…", which comes after the files were listed and
        // before their checksums are computed.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Collecting files…", "Snapshotting the database…",
                                                        "Computing checksums…", writing}));
        std::vector<std::string> paths;
        std::int64_t total = 0;
        for (const Backup::FileEntry& entry : manifest.files) {
            paths.push_back(entry.path);
            total += entry.size;
        }
        // The order is part of the result: the test of a stopped restore takes the first entry as
        // the one file that gets placed.
        EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
        EXPECT_EQ(manifest.totalBytes, total);
        EXPECT_EQ(manifest.encrypted, password.has_value());
        EXPECT_EQ(manifest.documents, 1);
        EXPECT_EQ(manifest.healthExportDate, "2024-05-01 10:00:00 +0200");
        for (const char* present : {"Zelt/Data/health.sqlite", ".hidden-note.txt", "Notes/meeting-journal",
                                    "Labs/2024 krvný obraz.pdf", "Zelt/Data/records/a100000000000000/record.json"})
            EXPECT_NE(std::find(paths.begin(), paths.end(), present), paths.end()) << present;
        for (const char* absent : {"Zelt/Data/health.sqlite-journal",
                                   "Zelt/Data/health.pre-restore-2024-01-01T10-00-00Z.sqlite"})
            EXPECT_EQ(std::find(paths.begin(), paths.end(), absent), paths.end()) << absent;
        EXPECT_EQ(Backup::isEncrypted(file), password.has_value());

        // Opening a backup reads its manifest from the stream and writes nothing.
        EXPECT_EQ(Backup::manifestOf(file, password), manifest);
        // The output folder holds one entry, the backup itself, so neither creating nor opening it
        // left a temporary there.
        EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);

        test::ProgressLog verifyLog;
        const auto [read, verified] = Backup::verify(file, password, verifyLog.callback());
        EXPECT_EQ(read, manifest);
        EXPECT_EQ(verified.verifiedFiles, static_cast<std::int64_t>(manifest.files.size()));
        EXPECT_TRUE(verified.failedFiles.empty());
        const auto count = static_cast<std::int64_t>(manifest.files.size());
        // The first step is reported before any file has been checked, hence 0 done out of the
        // full count.
        EXPECT_EQ(verifyLog.steps.front(), (ProgressStep{0, count, "Verifying 0/" + numbers::integer(count) + "…"}));

        const fs::path target = out / "Restored";
        const Backup::Report report = Backup::restore(file, password, Backup::NewFolder{target}, [](auto&) {});
        EXPECT_EQ(report.description(), "Restored " + numbers::integer(manifest.files.size()) +
                                            " files, 0 already present. Database: restored with the files.");
        // The expected tree is the library minus what a backup leaves out. The database is taken
        // off both sides because the backup holds a snapshot, whose bytes need not equal the live
        // file; it is checked below by opening the restored library and looking for its record.
        std::map<std::string, std::string> expected = test::filesUnder(t.root());
        for (const char* left : {"Zelt/Data/health.sqlite", "Zelt/Data/health.sqlite-journal",
                                 "Zelt/Data/health.pre-restore-2024-01-01T10-00-00Z.sqlite"})
            expected.erase(left);
        std::map<std::string, std::string> restored = test::filesUnder(target);
        restored.erase("Zelt/Data/health.sqlite");
        EXPECT_EQ(restored, expected);
        Library reopened(LibraryPaths(target), true);
        EXPECT_EQ(reopened.db().scalar("SELECT COUNT(*) FROM documents WHERE id = 'a100000000000000'", {}), 1);
        // Nothing of the private extraction folders stays behind.
        for (const auto& entry : fs::directory_iterator(out.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".zelt-")) << entry.path();

        // Again into the same folder, one file changed there meanwhile.
        test::put(target / "Photos/scan.jpg", "edited");
        // A second restore into a filled folder must not overwrite. With one file edited, all the
        // others count as already present, so the expected number is the manifest's size less one,
        // and the edited file is reported as a conflict and keeps its new text.
        const Backup::Report again = Backup::restore(file, password, Backup::NewFolder{target}, [](auto&) {});
        EXPECT_EQ(again.restored, 0);
        EXPECT_EQ(again.skippedSame, static_cast<std::int64_t>(manifest.files.size()) - 1);
        EXPECT_EQ(again.conflicts, std::vector<std::string>{"Photos/scan.jpg"});
        EXPECT_EQ(readFile(target / "Photos/scan.jpg"), "edited");
    }
}

// A backup written into the library would become part of what the next one collects, so create
// refuses such a destination with its own error kind and writes no file there.
TEST(BackupRoundTrip, DestinationInsideTheMedicalFolderIsRefused) {
    test::TestLibrary t;
    const fs::path root = t.root();
    // "Deep/er" and "x" do not exist, so the refusal can't depend on finding the parent folder on
    // disk. The last path lands directly in the root once ".." is worked out.
    for (const fs::path& inside : {root / "b.zeltbackup", root / "Deep/er/b.zeltbackup", root / "x/../b.zeltbackup"}) {
        EXPECT_EQ(backupError([&] { Backup::create(t.library(), inside, {}, [](auto&) {}); }).kind(),
                  Backup::BackupError::Kind::destinationInsideLibrary);
        EXPECT_FALSE(fs::exists(inside));
    }
    // The sibling's path begins with the same characters as the root, as in "/tmp/lib" and
    // "/tmp/lib2". A check by plain string prefix would refuse it; the comparison has to go by
    // whole path components.
    const fs::path sibling = root.string() + "2";
    fs::create_directory(sibling);
    Backup::create(t.library(), sibling / "b.zeltbackup", {}, [](auto&) {});
    EXPECT_TRUE(fs::exists(sibling / "b.zeltbackup"));
    // The sibling lies beside the library's folder, not in it, so the test removes it itself.
    fs::remove_all(sibling);
}

TEST(BackupRoundTrip, AFailedBackupLeavesTheExistingOneWhole) {
    test::TestLibrary t;
    fill(t);
    test::TempDir out;
    const fs::path file = out / "b.zeltbackup";
    Backup::create(t.library(), file, {}, [](auto&) {});
    const std::optional<std::string> before = readFile(file);

    // With one more file in the library, a second backup that ran to its end would differ from the
    // first. Without this, equal bytes would prove little.
    t.file("Labs/new.pdf", pdf);
    std::stop_source stop;
    // The stop is asked for once the writing phase is announced, the point at which a writer
    // working directly on the destination would already have harmed the old backup.
    const auto stopWhileWriting = [&](const ProgressStep& step) {
        if (step.text.starts_with("Writing")) stop.request_stop();
    };
    EXPECT_THROW(Backup::create(t.library(), file, {}, stopWhileWriting, stop.get_token()), Cancelled);
    EXPECT_EQ(readFile(file), before);
    // One entry means that the interrupted write also cleared away its own partial file.
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
}

// Another save in the library (the last backup's history, a record edited meanwhile) renames
// its temporary into place while the backup runs: the temporary was listed and is gone by the
// time its bytes are read. The backup goes on without it.
TEST(BackupRoundTrip, AFileRenamedAwayAfterTheListingIsPassedOver) {
    test::TestLibrary t;
    fill(t);
    const fs::path temporary = t.root() / "Zelt/Data/.backup-history.json.Ab12Cd";
    t.file("Zelt/Data/.backup-history.json.Ab12Cd", "[]");
    test::TempDir out;
    const fs::path file = out / "b.zeltbackup";
    // The rename happens inside the progress callback, so it falls at a fixed point on each run:
    // the listing has the temporary name, and the file is gone before its checksum is computed.
    const auto saveMeanwhile = [&](const ProgressStep& step) {
        if (step.text == "Snapshotting the database…") fs::rename(temporary, t.root() / "Zelt/Data/backup-history.json");
    };
    const Backup::Manifest manifest = Backup::create(t.library(), file, {}, saveMeanwhile).manifest;
    std::vector<std::string> paths;
    for (const Backup::FileEntry& entry : manifest.files) paths.push_back(entry.path);
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "Zelt/Data/.backup-history.json.Ab12Cd"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Labs/2024 krvný obraz.pdf"), paths.end());
    // The count has to match the manifest, which shows that the skipped file left no entry without
    // contents.
    EXPECT_EQ(Backup::verify(file, std::nullopt, {}).second.verifiedFiles, static_cast<std::int64_t>(paths.size()));
}

// The read-me in a backup names what it holds, and no more than that, whatever the options
// allowed; it says how to restore here: the menu item of this program and, by hand, how to
// unpack the file (which works) and open the copied folder as the library, or, for a file with
// a password, that only Zelt opens it.
TEST(BackupRoundTrip, TheReadMeSaysWhatTheBackupHoldsAndHowToRestoreIt) {
    // The second line is also run as a command further down, so its index in this list matters.
    // "tail -c +97" starts at byte 97 and so drops the first 96 bytes, which come before the
    // compressed data.
    const std::vector<std::string> unpackByHand{
        "Restore by hand: unpack the backup file in a terminal with",
        "  tail -c +97 \"<this .zeltbackup>\" | zstd -d | tar -x",
        "then copy the Medical folder from it to where you keep your records and start Zelt on it",
        "(File → Settings… → Library → Change Folder…, or for one run: Zelt_ROOT=\"<the copied folder>\" Zeltara)."};
    const std::vector<std::string> onlyInZelt{
        "Restore by hand: not possible, as this backup has a password; use File → Restore from Backup…",
        "in Zelt to restore it into a new folder or into your library."};
    struct Case {
        const char* name;
        bool disc;  // an imaging disc, an Apple Health export and a copy of the program
        Backup::Options options;
        std::string holds;
        std::vector<std::string> byHand;
    };
    // The first case shows that the read-me goes by what was found, not by the options: an import
    // is on record, but no export file exists, so none is named. The third has everything in the
    // library but both flags off, which drops the disc and the export while the program copy
    // stays.
    const Case cases[] = {
        {"none of them, though every option is on", false, {true, true, std::nullopt}, "Zelt's data", unpackByHand},
        {"all of them",
         true,
         {true, true, std::nullopt},
         "imaging studies, the Apple Health export, a copy of the Zelt program (Zelt.app) and Zelt's data",
         unpackByHand},
        {"the disc and the export left out",
         true,
         {false, false, std::nullopt},
         "a copy of the Zelt program (Zelt.app) and Zelt's data",
         unpackByHand},
        {"with a password", false, {true, true, "tajné heslo"}, "Zelt's data", onlyInZelt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestLibrary t;
        fill(t);  // an import is recorded, yet no export file is kept
        if (c.disc) {
            t.file("CT 2024/DICOMDIR", "index");
            t.file("CT 2024/IMAGES/IM1", "slice");
            t.file("Health/export.zip", "zip");
            t.file("Zelt.app/bin/Zeltara", "program");
        }
        test::TempDir out;
        const fs::path file = out / "b.zeltbackup";
        // A fixed clock is needed because the date appears in the read-me's first line.
        Backup::create(t.library(), file, c.options, {}, {}, test::fixedClock(test::localTime(2026, 11, 20, 9, 30)));
        // The text is read inside the callback and returned, since the unpacked folder is gone
        // once withMounted ends.
        const std::optional<std::string> text = Backup::withMounted(
            file, c.options.password, [](const fs::path& root) { return readFile(root / "README.txt"); });
        ASSERT_TRUE(text);
        std::vector<std::string> lines{
            "Zelt — Zeltara · backup of 2026-11-20",
            "",
            "Medical/ is a complete copy of your Medical folder: 1 document (0 transcribed pages),",
            c.holds,
            "(database, translations, extracted data, saved chats).",
            "",
            "Restore with Zelt: File → Restore from Backup…, then choose this backup file."};
        lines.insert(lines.end(), c.byHand.begin(), c.byHand.end());
        for (const char* line : {"Every file's SHA-256 is listed in \"Zelt Backup.json\".", "",
                                 "Not included: your OpenAI API key and saved PDF passwords — re-enter them in File → "
                                 "Settings…."})
            lines.emplace_back(line);
        EXPECT_EQ(*text, text::join(lines, "\n"));
        // A backup with a password offers no command to unpack it, so there is nothing further to
        // try for that case.
        if (c.options.password) continue;

        // The command as the read-me gives it unpacks the file.
        const fs::path unpacked = out / "by hand";
        fs::create_directory(unpacked);
        std::string command = c.byHand[1];
        // Only the placeholder is replaced, and the quotes around it in the command stay. The path
        // still reaches the shell as one word if it contains spaces, just as the folder "by hand"
        // is quoted in the cd.
        command.replace(command.find("<this .zeltbackup>"), std::string("<this .zeltbackup>").size(), file.string());
        const ChildProcess::Result result =
            ChildProcess::run("/bin/sh", {"-c", "cd \"" + unpacked.string() + "\" && " + command}, {});
        EXPECT_EQ(result.exitStatus, 0) << command;
        EXPECT_EQ(readFile(unpacked / "Medical/Labs/2024 krvný obraz.pdf"), pdf);
        // Compared with the text that withMounted gave, so both ways of unpacking yield the same
        // read-me.
        EXPECT_EQ(readFile(unpacked / "README.txt"), text);
    }
}

// A listed file that a named pipe has replaced by the time it is read is no longer a file of
// the library: the backup passes over it instead of waiting for a writer, as it passes over a
// pipe that was there from the start (also one standing where a database's journal points).
// A listed file that another program replaces before it is read, by a named pipe or by a
// symbolic link (to a file outside the library, here), is passed over, named, and the log says
// which and why; the rest of the backup goes on.
TEST(BackupRoundTrip, APipeOrALinkInPlaceOfAListedFileIsPassedOver) {
    test::TestLibrary t;
    fill(t);
    t.file("Labs/urine.pdf", "%PDF-1.4 urine");
    t.file("Labs/lipids.pdf", "%PDF-1.4 lipids");
    // Gives the pipe a journal beside it. Code that follows the journal to its database would open
    // the pipe, and opening a pipe for reading normally blocks until some writer appears.
    t.file("Notes/diary.db-journal", "a journal of a pipe");
    const fs::path there = test::namedPipe(t.root() / "Notes/diary.db");
    const fs::path piped = t.root() / "Labs/urine.pdf";
    const fs::path linked = t.root() / "Labs/lipids.pdf";
    test::TempDir out;
    writeFileAtomically(out / "elsewhere.pdf", "%PDF-1.4 not the library's");
    // Both files are ordinary when they are listed and change only at the snapshot step, so the
    // check made while listing can't catch them; the type has to be looked at again when each is
    // read.
    const auto replaceMeanwhile = [&](const ProgressStep& step) {
        if (step.text != "Snapshotting the database…") return;
        fs::remove(piped);
        test::namedPipe(piped);
        fs::remove(linked);
        fs::create_symlink(out / "elsewhere.pdf", linked);
    };
    const fs::path file = out / "b.zeltbackup";
    test::LogCapture log;
    Backup::Created created;
    // The backup runs under a time guard because the failure looked for here is a hang, which an
    // ordinary assertion would never reach.
    EXPECT_TRUE(test::endsPromptly([&] { created = Backup::create(t.library(), file, {}, replaceMeanwhile); },
                                   {there, piped}))
        << "the backup waited on a pipe";
    const Backup::Manifest& manifest = created.manifest;
    // Passed over, and named in what the backup lacks.
    std::vector<std::string> named;
    for (const Backup::LeftOut& item : created.leftOut) named.push_back(item.description());
    // Sorted so that the comparison doesn't depend on the order in which the files were passed
    // over: the pipe present from the start and the two replaced later are noticed at different
    // stages.
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"Labs/lipids.pdf: a symbolic link (links are not backed up)",
                                               "Labs/urine.pdf: no longer a file when it was read (passed over)",
                                               "Notes/diary.db: a named pipe, not a file (passed over)"}));
    std::vector<std::string> paths;
    for (const Backup::FileEntry& entry : manifest.files) paths.push_back(entry.path);
    for (const char* passed : {"Labs/urine.pdf", "Labs/lipids.pdf", "Notes/diary.db"})
        EXPECT_EQ(std::find(paths.begin(), paths.end(), passed), paths.end()) << passed;
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Labs/2024 krvný obraz.pdf"), paths.end());
    EXPECT_EQ(Backup::verify(file, std::nullopt, {}).second.verifiedFiles, static_cast<std::int64_t>(paths.size()));
    const std::vector<std::string> lines = log.lines();
    for (const char* said : {"Backup: passed over Labs/urine.pdf, which is no longer a regular file",
                             "Backup: passed over Labs/lipids.pdf, which became a symbolic link (links are not "
                             "backed up)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << said << "\n" << log.text();
}

// A Maildir's "new" and "tmp" are often empty, yet a mail program needs them: a restored copy
// is the same tree, its empty folders included.
TEST(BackupRoundTrip, ARestoreIntoANewFolderKeepsEmptyFolders) {
    test::TestLibrary t;
    // One message next to the empty folders shows that files and empty folders are restored side
    // by side in the same parent.
    t.file("Mail/INBOX/cur/1.eml", "Subject: results");
    // "Scans/To sort" holds nothing but another empty folder, so a whole branch without a single
    // file has to survive, not just an empty folder beside a full one.
    for (const char* empty : {"Mail/INBOX/new", "Mail/INBOX/tmp", "Scans/To sort/Later"})
        fs::create_directories(t.root() / empty);
    test::TempDir out;
    const fs::path file = out / "b.zeltbackup";
    Backup::create(t.library(), file, {}, {});
    const fs::path target = out / "Restored";
    Backup::restore(file, std::nullopt, Backup::NewFolder{target}, {});
    for (const char* empty : {"Mail/INBOX/new", "Mail/INBOX/tmp", "Scans/To sort/Later"}) {
        EXPECT_TRUE(fs::is_directory(target / empty)) << empty;
        EXPECT_TRUE(fs::is_empty(target / empty)) << empty;
    }
    EXPECT_EQ(readFile(target / "Mail/INBOX/cur/1.eml"), "Subject: results");
    for (const auto& entry : fs::directory_iterator(target))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zelt-")) << entry.path();
}

// A Stop ends a restore between two files: the one being placed arrives whole.
TEST(BackupRoundTrip, AStoppedRestoreKeepsWhatItPlacedWhole) {
    test::TestLibrary t;
    fill(t);
    test::TempDir out;
    const fs::path file = out / "b.zeltbackup";
    const Backup::Manifest manifest = Backup::create(t.library(), file, {}, {}).manifest;
    std::stop_source stop;
    // The stop is requested at the very first progress step. The restore still finishes the file
    // in hand and only then throws, so the expected result is one file rather than none.
    const auto stopAtOnce = [&](const ProgressStep&) { stop.request_stop(); };
    EXPECT_THROW(Backup::restore(file, std::nullopt, Backup::NewFolder{out / "Restored"}, stopAtOnce, stop.get_token()),
                 Cancelled);
    const std::map<std::string, std::string> restored = test::filesUnder(out / "Restored");
    ASSERT_EQ(restored.size(), 1u);
    // Of the names that fill adds, ".hidden-note.txt" sorts first, as "." comes before the
    // letters. The first entry is thus a plain file whose bytes can be compared with the
    // library's, which would not hold for the database snapshot.
    EXPECT_EQ(restored.begin()->first, manifest.files.front().path);
    EXPECT_EQ(restored.begin()->second, readFile(t.root() / manifest.files.front().path));
}

// Checks that verify goes on past bad files and collects their names instead of stopping at the
// first one.
TEST(BackupRoundTrip, VerifyListsFilesThatDoNotMatch) {
    test::TempDir dir;
    Backup::Manifest manifest;
    std::vector<std::pair<std::string, std::string>> files;
    // The names run from f100 to f200, 101 in all. Entry 3 carries "d" where the list has the
    // checksum of "c"; both are one byte long, so only the checksum can tell. Entry 7 is listed
    // but has no contents. That leaves 101 - 2 = 99 verified, with f103 and f107 named.
    for (int i = 0; i < 101; ++i) {
        const std::string path = "f" + numbers::integer(100 + i);
        manifest.files.push_back({path, 1, "2e7d2c03a9507ae265ecf5b5356885a53393a2029d241394997265a1a25aefc6"});  // "c"
        if (i != 7) files.push_back({path, i == 3 ? "d" : "c"});
    }
    test::handMadeBackup(dir / "b.zeltbackup", manifest, files);
    test::ProgressLog log;
    const auto [read, report] = Backup::verify(dir / "b.zeltbackup", std::nullopt, log.callback());
    EXPECT_EQ(report.verifiedFiles, 99);
    EXPECT_EQ(report.failedFiles, (std::vector<std::string>{"f103", "f107"}));
    // Progress is reported at every fiftieth file, starting from 0. Failed files count as done
    // here, otherwise "100/101" could not be reached with only 99 good ones.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Verifying 0/101…", "Verifying 50/101…", "Verifying 100/101…"}));
}

// A file whose bytes in the backup disagree with the checksum its list gives (a damaged or
// altered backup) is neither placed nor counted as restored, into a new folder or into a
// library: it is named with why, and the rest is placed.
TEST(BackupRoundTrip, AFileThatDoesNotMatchItsChecksumIsNamedAndNotPlaced) {
    test::TempDir dir;
    const std::string c = "2e7d2c03a9507ae265ecf5b5356885a53393a2029d241394997265a1a25aefc6";  // "c"
    Backup::Manifest manifest;
    manifest.files = {{"Labs/altered.txt", 1, c}, {"Labs/whole.txt", 1, c}};
    const fs::path file = dir / "b.zeltbackup";
    // The altered contents have the listed length of one byte, so a comparison of sizes would let
    // them through. The altered file comes first in the list, which shows that the restore carries
    // on after it.
    test::handMadeBackup(file, manifest, {{"Labs/altered.txt", "d"}, {"Labs/whole.txt", "c"}});
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged" : "into a new folder");
        // Declared outside the branch so that the library lives until the checks at the end of the
        // pass: the merge mode holds only a pointer to it.
        std::optional<test::TestLibrary> library;
        fs::path target = dir / "Restored";
        Backup::RestoreMode mode = Backup::NewFolder{target};
        if (merge) {
            library.emplace();
            target = library->root();
            mode = Backup::MergeInto{&library->library()};
        }
        const Backup::Report report = Backup::restore(file, std::nullopt, mode, [](auto&) {});
        EXPECT_EQ(report.restored, 1);
        EXPECT_EQ(readFile(target / "Labs/whole.txt"), "c");
        EXPECT_FALSE(fs::exists(target / "Labs/altered.txt"));
        EXPECT_EQ(report.notRestored, (std::vector<Backup::NotRestored>{
                                          {"Labs/altered.txt", false, std::string(Backup::NotRestored::mismatchReason)}}));
        // The description uses the singular for one file and names the file that was not placed,
        // so the user learns of it from the summary alone.
        EXPECT_TRUE(report.description().starts_with("Restored 1 file, 0 already present, 1 not restored "
                                                     "(Labs/altered.txt)."))
            << report.description();
    }
}

TEST(BackupRoundTrip, FailuresOfTheBackupFileItself) {
    test::TestLibrary t;
    fill(t);
    test::TempDir dir;
    const fs::path file = dir / "e.zeltbackup";
    t.file("Photos/big.bin", std::string(6u << 20, 'x'));
    Backup::create(t.library(), file, {true, true, "right"}, [](auto&) {});
    const fs::path restored = dir / "Restored";
    // Returns a call to be made later, holding its own copies of the path and the password.
    // backupError needs it in this form, as the call must run inside its try block.
    const auto verifyWith = [](const fs::path& image, const std::optional<std::string>& password) {
        return [=] { Backup::verify(image, password, [](auto&) {}); };
    };
    const auto restoreWith = [&](const fs::path& image, const std::optional<std::string>& password) {
        return [=] { Backup::restore(image, password, Backup::NewFolder{restored}, [](auto&) {}); };
    };
    EXPECT_STREQ(backupError(verifyWith(file, "wrong")).what(), "The password didn't open this backup.");
    EXPECT_EQ(backupError([&] { Backup::manifestOf(file, "wrong"); }).kind(), Backup::BackupError::Kind::wrongPassword);
    // Giving no password for an encrypted backup counts as a wrong password, not as a file that
    // isn't a backup.
    EXPECT_EQ(backupError(restoreWith(file, std::nullopt)).kind(), Backup::BackupError::Kind::wrongPassword);

    // One byte changed in the second chunk: verify fails, nothing is restored.
    const fs::path damaged = dir / "damaged.zeltbackup";
    fs::copy_file(file, damaged);
    {
        // The inner block closes the stream, which flushes the changed byte to disk before verify
        // and restore open the file.
        std::fstream stream(damaged, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(96 + (4 << 20) + 16 + 10);
        stream.put('!');
    }
    EXPECT_TRUE(std::string(backupError(verifyWith(damaged, "right")).what())
                    .starts_with("Backup file tool failed: the backup file is damaged"));
    EXPECT_EQ(backupError(restoreWith(damaged, "right")).kind(), Backup::BackupError::Kind::hdiutil);
    // The restores tried so far, without a password and from the damaged file, share this target,
    // so its absence shows that neither of them created it.
    EXPECT_FALSE(fs::exists(dir / "Restored"));

    // A backup without a manifest.
    {
        // Uses the image writer directly to get a well-formed container with a file in it but no
        // manifest. That must be reported as not being a backup, which is a different answer from
        // the one for a damaged file.
        BackupImage::Writer writer(dir / "empty.zeltbackup", std::nullopt);
        writer.addData("Medical/a.txt", "a", 0);
        writer.commit();
    }
    EXPECT_EQ(backupError(verifyWith(dir / "empty.zeltbackup", std::nullopt)).kind(),
              Backup::BackupError::Kind::notABackup);
    EXPECT_EQ(backupError([&] { Backup::manifestOf(dir / "empty.zeltbackup", std::nullopt); }).kind(),
              Backup::BackupError::Kind::notABackup);
    EXPECT_EQ(backupError(restoreWith(dir / "empty.zeltbackup", std::nullopt)).kind(),
              Backup::BackupError::Kind::notABackup);
}

// One bad path in the list must refuse the entire restore before the target folder is even
// created, and the message has to say that nothing was restored.
TEST(BackupRoundTrip, AHostileManifestRestoresNothing) {
    test::TempDir dir;
    // Each path breaks a different rule: climbing out of the folder, an absolute path, an empty
    // component, an embedded zero byte and an empty name. The length 3 is needed because a string
    // built from the bare literal would end at the zero byte and become "a".
    for (const std::string& path :
         std::vector<std::string>{"../escape.txt", "/tmp/escape.txt", "a//b.txt", std::string("a\0b", 3), ""}) {
        Backup::Manifest manifest;
        // An acceptable file is listed ahead of the bad one. A restore that checked each path only
        // when its turn came would have placed a.txt by then.
        manifest.files = {{"a.txt", 1, std::string(64, '0')}, {path, 1, std::string(64, '0')}};
        // A database's journal is placed only beside the database it came with
        // (BackupDamagedDatabase.ACompanionIsPlacedOnlyBesideTheDatabaseItCameWith).
        std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "a"}};
        // Contents are added only for a path that isSafePath accepts. For a path it rejects, just
        // the manifest names it, so the refusal has to come from the list itself.
        if (BackupImage::isSafePath(path)) files.emplace_back(path, "a forged file");
        test::handMadeBackup(dir / "hostile.zeltbackup", manifest, files);
        // The target is nested two deep so that "../escape.txt" would land in "Target", inside the
        // temporary folder, where the last check looks for it.
        const fs::path target = dir / "Target" / "Medical";
        const Backup::BackupError error = backupError(
            [&] { Backup::restore(dir / "hostile.zeltbackup", std::nullopt, Backup::NewFolder{target}, [](auto&) {}); });
        EXPECT_EQ(error.kind(), Backup::BackupError::Kind::unsafePath);
        EXPECT_TRUE(std::string(error.what()).ends_with("; nothing was restored."));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(fs::exists(dir / "Target/escape.txt"));
    }
}

TEST(BackupRoundTrip, TheMountedFilesGoAwayWhateverTheBodyDoes) {
    test::TempDir dir;
    Backup::Manifest manifest;
    manifest.files = {{"a.txt", 1, std::string(64, '0')}};
    test::handMadeBackup(dir / "b.zeltbackup", manifest, {{"a.txt", "a"}});
    const fs::path near = dir / "Near";
    fs::create_directory(near);

    // Kept outside the callback because the callback ends by throwing, yet the folder's path is
    // needed afterwards to see that it is gone.
    fs::path seen;
    EXPECT_THROW(Backup::withMounted(
                     dir / "b.zeltbackup", std::nullopt,
                     [&](const fs::path& root) -> int {
                         seen = root;
                         EXPECT_EQ(Backup::readManifest(root), manifest);
                         EXPECT_EQ(readFile(root / "Medical/a.txt"), "a");
                         // Only the owner may enter the folder while it exists, as it holds
                         // unpacked medical files in plain form. The mask leaves just the read,
                         // write and execute bits for the comparison.
                         EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
                         throw std::runtime_error("body failed");
                     },
                     near),
                 std::runtime_error);
    // The private folder is made directly inside the folder passed as the last argument. After the
    // exception that folder is empty again, so the cleanup doesn't depend on the body returning
    // normally.
    EXPECT_EQ(seen.parent_path(), near);
    EXPECT_FALSE(fs::exists(seen));
    EXPECT_TRUE(fs::is_empty(near));
    // The emptied folder serves as a root without a manifest, which readManifest reports with the
    // same kind as a backup file that lacks one.
    EXPECT_EQ(backupError([&] { Backup::readManifest(near); }).kind(), Backup::BackupError::Kind::notABackup);
}

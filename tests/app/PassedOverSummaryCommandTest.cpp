#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ZeltCore/library/FileHashing.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/FailingReads.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// Writes into the Medical folder `root` a blood count the scan reads and what it passes over: a
// lab report named in Latin-1, a folder beside the documents and one inside a radiology disc,
// and a file (left by "sudo") that the modes then keep out. `root` back.
fs::path putWhatAScanPassesOver(const fs::path& root) {
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::test::put(root / "Befund_M\xfcller.pdf", "%PDF-1.4\n");
    zelt::test::put(root / "Private/Letter.txt", "A letter\n");
    zelt::test::put(root / "MR/DICOMDIR", "");
    zelt::test::put(root / "MR/Private/knee.png", "");
    zelt::test::put(root / "Labs/left by sudo.pdf", "%PDF-1.4 root's");
    return root;
}

// The Medical folder `root` with what a scan passes over (putWhatAScanPassesOver), the two
// folders and the file closed to the run for as long as it lives.
struct PassedOverFolder {
    explicit PassedOverFolder(const fs::path& root)
        : closed(putWhatAScanPassesOver(root) / "Private", fs::perms::none),
          closedInDisc(root / "MR/Private", fs::perms::none),
          unreadable(root / "Labs/left by sudo.pdf", fs::perms::none) {}

    zelt::test::ModeForScope closed;
    zelt::test::ModeForScope closedInDisc;
    zelt::test::ModeForScope unreadable;
};

// A lab report named in Latin-1 (as an old Windows zip unpacks), a folder the run cannot list
// (another user's) beside the documents and one inside a radiology disc, and a file it may not
// read (left by "sudo"): the summary cannot hold what the scan passed over, so the run names each
// on standard error, shown with a replacement character, in the words a backup names the same
// fault with, and ends with 3 (made, but incomplete); the log file names them too.
TEST(PassedOverSummaryCommand, WhatTheScanPassedOverIsNamedAndTheRunEndsWith3) {
    const std::optional<QStringList> through = withoutReadingPastModes();
    if (!through) GTEST_SKIP() << "no way to run the program without reading past modes";
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    const PassedOverFolder passedOver(root);

    const Ran ran =
        runZeltara(root, dir / "home", {"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")}, *through);
    EXPECT_EQ(ran.status, 3) << ran.errors;
    EXPECT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
    const std::string named =
        "The visit summary was made, but is incomplete. It lacks what Zelt's scan of the Medical folder passed over:\n"
        "Befund_M\uFFFDller.pdf: the name is not valid UTF-8; rename it so that it can be scanned\n"
        "Private/: permission denied (nothing in it could be listed)\n"
        "Labs/left by sudo.pdf: permission denied\n"
        "MR/Private/: permission denied (nothing in it could be listed)\n";
    EXPECT_NE(ran.errors.find(named), std::string::npos) << ran.errors;

    const std::string log = zelt::readFile(dir / "home/config/Zelt/zelt.log").value_or("");
    for (const char* line : {"Scan: passed over Befund_M\uFFFDller.pdf: the name is not valid UTF-8",
                             "Scan: passed over Private/: permission denied (nothing in it could be listed)",
                             "Scan: passed over MR/Private/: permission denied (nothing in it could be listed)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// A file whose reads fail (EIO, as a failing disk gives it) is passed over by the scan and named
// in the words a backup names the same fault with; the run ends with 3. Every read the scan
// makes to hash a file asks for one chunk, so all of them fail here, and only those.
TEST(PassedOverSummaryCommand, AFileTheDiskCannotReadIsNamedAsABackupNamesIt) {
    if (!zelt::test::readFailuresAvailable()) GTEST_SKIP() << "no seccomp here to make a read fail";
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    ZeltaraProcess run(root, dir / "home");
    run.program.setChildProcessModifier([] { zelt::test::failReadsOfLength(zelt::hashing::chunkSize); });

    ASSERT_TRUE(run.start({"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")}));
    const int status = run.finish(4 * zelt::test::patience);
    const std::string errors = run.errors();
    EXPECT_EQ(status, 3) << errors;
    EXPECT_NE(errors.find("passed over:\nLabs/2026-10-01 Blood count.txt: the disk reported a read error\n"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
}

// A named pipe with a document's name (a sync tool's, a leftover of a shell command) is named by
// the summary and by a backup in one wording, and each run ends with 3, never waiting on it.
TEST(PassedOverSummaryCommand, ANamedPipeIsNamedAsABackupNamesIt) {
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::test::namedPipe(root / "Labs/scan.pdf");
    const struct {
        const char* option;
        const char* file;
        const char* line;
    } commands[] = {
        {"-exportSummary", "Summary.pdf", "passed over:\nLabs/scan.pdf: a named pipe, not a file\n"},
        {"-backUpTo", "Medical.zeltbackup", "Labs/scan.pdf: a named pipe, not a file (passed over)"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.option);
        const Ran ran = runZeltara(root, dir / "home", {"-now", "2026-11-20", command.option, qtext(dir / command.file)});
        EXPECT_EQ(ran.status, 3) << ran.errors;
        EXPECT_NE(ran.errors.find(command.line), std::string::npos) << ran.errors;
        EXPECT_TRUE(fs::is_regular_file(dir / command.file));
    }
}

// The summary command on the Medical folder `root`, as a script starts it (nothing in its
// environment but HOME, PATH and Zelt_ROOT), through `through`; `child` is done in the program's
// process before it starts (a disk that fails).
Ran bareSummaryRun(const fs::path& root, const fs::path& dir, const QStringList& through,
                   const std::function<void()>& child = {}) {
    ZeltaraProcess run(root, dir / "home");
    run.bare = true;
    if (child) run.program.setChildProcessModifier(child);
    Ran ran;
    if (!run.start({"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")}, through)) return ran;
    ran.status = run.finish(4 * zelt::test::patience);
    ran.errors = run.errors();
    return ran;
}

// The id of the document at `path` in the index of the library at `root`.
std::string idInIndex(const fs::path& root, const std::string& path) {
    zelt::Library library(zelt::LibraryPaths(root), true);
    const auto rows = library.db().query("SELECT id FROM documents WHERE path = ?", {path});
    return rows.empty() ? std::string() : rows.front().string("id").value_or("");
}

// Cuts the record file of the indexed document `relative` to half its length, as a disk that
// failed while writing it would leave it.
void cutItsRecordShort(const fs::path& root, const std::string& relative) {
    const std::string id = idInIndex(root, relative);
    ASSERT_FALSE(id.empty());
    const fs::path record = zelt::LibraryPaths(root).recordDir(id) / "record.json";
    const std::string bytes = zelt::readFile(record).value_or("");
    zelt::writeFileAtomically(record, bytes.substr(0, bytes.size() / 2));
}

// Beside a running Zelt, or on a library this run cannot write, the run reads the index as it
// is, with no scan; what a scan passes over is not in it all the same: a name that is not UTF-8,
// a folder it cannot list, a file it may not read (left by "sudo", which the running Zelt's own
// scan could not read either), a record file cut short since it was indexed, and a folder of a
// radiology disc it cannot list. The run names each as the scan names it, in the scan's order,
// the cut record under its own heading (the page holds what the index has of it, so it lacks
// nothing of it), ends with 3 (made, but incomplete) and writes nothing of the library: the cut
// record is not set aside.
TEST(PassedOverSummaryCommand, BesideARunningZeltOrReadOnlyWhatAScanPassesOverIsNamedAndTheRunEndsWith3) {
    const std::optional<QStringList> through = withoutReadingPastModes();
    if (!through) GTEST_SKIP() << "no way to run the program without reading past modes";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "beside a running Zelt");
        zelt::test::TempDir dir;
        const fs::path root = dir / "Medical";
        zelt::test::put(root / "Letters/2026-09-14 Letter.txt", "A letter from the cardiologist\n");
        const PassedOverFolder passedOver(root);
        {
            // The running Zelt's own scan, which the modes keep out as they keep out the user.
            const zelt::test::StrictPermissions asTheUser;
            ASSERT_TRUE(zelt::test::modesKeepOut(dir.path()));
            zelt::Library(zelt::LibraryPaths(root), false).scan();
        }
        ASSERT_NO_FATAL_FAILURE(cutItsRecordShort(root, "Letters/2026-09-14 Letter.txt"));
        const OnlyToRead onlyToRead(root, readOnly ? OnlyToRead::Because::readOnly : OnlyToRead::Because::anotherZelt);
        ASSERT_TRUE(onlyToRead.held());
        const auto before = dataFiles(root);

        const Ran ran = bareSummaryRun(root, dir.path(), *through);
        EXPECT_EQ(ran.status, 3) << ran.errors;
        EXPECT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
        EXPECT_NE(ran.errors.find("The visit summary was made, but is incomplete. It lacks what Zelt's scan of the "
                                  "Medical folder passed over:\n"
                                  "Befund_M\uFFFDller.pdf: the name is not valid UTF-8; rename it so that it can be "
                                  "scanned\n"
                                  "Private/: permission denied (nothing in it could be listed)\n"
                                  "Labs/left by sudo.pdf: permission denied\n"
                                  "MR/Private/: permission denied (nothing in it could be listed)\n"
                                  "Zelt's scan also could not read these records; the summary holds what the index "
                                  "has of them:\n"
                                  "Letters/2026-09-14 Letter.txt: its record could not be read\n"),
                  std::string::npos)
            << ran.errors;
        EXPECT_EQ(dataFiles(root), before) << "the run wrote the library";
    }
}

// Beside a running Zelt, or read-only, a record file cut short since it was indexed is all a scan
// would pass over: the page holds what the index has of it, as a writing run's page holds the
// record it makes anew, so the run names it under that heading and never says the summary lacks
// it.
TEST(PassedOverSummaryCommand, BesideARunningZeltOrReadOnlyARecordItCannotReadIsNamedNotAsLacking) {
    const std::optional<QStringList> through = withoutReadingPastModes();
    if (!through) GTEST_SKIP() << "no way to run the program without reading past modes";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "beside a running Zelt");
        zelt::test::TempDir dir;
        const fs::path root = dir / "Medical";
        zelt::test::put(root / "Letters/2026-09-14 Letter.txt", "A letter from the cardiologist\n");
        zelt::Library(zelt::LibraryPaths(root), false).scan();
        ASSERT_NO_FATAL_FAILURE(cutItsRecordShort(root, "Letters/2026-09-14 Letter.txt"));
        const OnlyToRead onlyToRead(root, readOnly ? OnlyToRead::Because::readOnly : OnlyToRead::Because::anotherZelt);
        ASSERT_TRUE(onlyToRead.held());

        const Ran ran = bareSummaryRun(root, dir.path(), readOnly ? *through : QStringList());
        EXPECT_EQ(ran.status, 3) << ran.errors;
        EXPECT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
        EXPECT_NE(ran.errors.find("The visit summary was made. Zelt's scan of the Medical folder could not read these "
                                  "records; the summary holds what the index has of them:\n"
                                  "Letters/2026-09-14 Letter.txt: its record could not be read\n"),
                  std::string::npos)
            << ran.errors;
        EXPECT_EQ(ran.errors.find("lacks"), std::string::npos) << ran.errors;
    }
}

// Beside a running Zelt, or read-only, a file whose reads fail (EIO, as a failing disk gives it)
// is named as the scan names it. Only what a scan would read is read, and only as far as its
// first read: a file the index's file cache knows at its size and time, which a scan does not
// read again, is not named though every read of its size fails; one it does not know (the
// running Zelt could not read it, or it came since) is.
TEST(PassedOverSummaryCommand, BesideARunningZeltOrReadOnlyAFileTheDiskCannotReadIsNamedAsTheScanNamesIt) {
    if (!zelt::test::readFailuresAvailable()) GTEST_SKIP() << "no seccomp here to make a read fail";
    const std::optional<QStringList> through = withoutReadingPastModes();
    if (!through) GTEST_SKIP() << "no way to run the program without reading past modes";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "beside a running Zelt");
        zelt::test::TempDir dir;
        const fs::path root = dir / "Medical";
        zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        zelt::Library(zelt::LibraryPaths(root), false).scan();
        zelt::test::put(root / "Labs/2026-11-02 Scan.txt", "Cholesterol 5.1 mmol/L\n");
        const OnlyToRead onlyToRead(root, readOnly ? OnlyToRead::Because::readOnly : OnlyToRead::Because::anotherZelt);
        ASSERT_TRUE(onlyToRead.held());

        const Ran ran = bareSummaryRun(root, dir.path(), readOnly ? *through : QStringList(),
                                       [] { zelt::test::failReadsOfLength(zelt::hashing::chunkSize); });
        EXPECT_EQ(ran.status, 3) << ran.errors;
        EXPECT_NE(ran.errors.find("passed over:\nLabs/2026-11-02 Scan.txt: the disk reported a read error\n"),
                  std::string::npos)
            << ran.errors;
        EXPECT_EQ(ran.errors.find("Blood count"), std::string::npos) << ran.errors;
        EXPECT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
    }
}

}  // namespace
}  // namespace zeltara::test

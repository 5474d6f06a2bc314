#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "tests/app/CommandsOnDamage.hpp"
#include "tests/app/MountNamespace.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// The program binds `root` onto itself read-only in a mount namespace of its own, then starts
// the rest of its arguments: the folder is read-only for that program alone, also to root.
const char* const readOnlyRoot =
    R"(root=$1; shift; mount --bind "$root" "$root" && mount -o remount,bind,ro "$root" || exit 125; exec "$@")";

// Runs the program with `arguments` on the Medical folder `root`, which it sees read-only, with
// settings, runtime and temporary folders of its own in `home`.
Ran runOnReadOnly(const QStringList& way, const fs::path& root, const fs::path& home, const QStringList& arguments) {
    return runZeltara(root, home, arguments,
                      QStringList{"unshare"} + way + QStringList{"sh", "-c", readOnlyRoot, "sh", qtext(root)});
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A library on a read-only drive is backed up whenever its database can be read, at whatever
// version: the snapshot is staged in a private folder of the temporary folder, removed
// afterwards, and the run says where the history could not be written; the backup is whole, so
// the status is 0. The summary needs an index of this version that lists the documents whose
// records are there. What cannot be read without a repair, which a read-only library cannot
// have, is refused in words, and nothing is written; but a database beside which another program
// left a write-ahead log, which nothing can check here, is backed up as it is with its log, and
// the backup is incomplete (3). A database that a crash left unfinished is backed up as it is
// with its journal, said so, and counted from a copy played back: nothing is missing (0), and
// the backup restored opens with the journal played back.
TEST(ReadOnlyLibraryCommands, BackUpAndExportSummaryReadTheLibraryAsItIs) {
    const char* const ownLogWords =
        "The library's database has a write-ahead log beside it, which Zelt does not write, and cannot be "
        "checked while the folder is read-only.";
    const std::optional<QStringList> way = mountNamespace();
    if (!way) GTEST_SKIP() << "this system lets no test mount a folder read-only";
    const auto indexedByZelt = [](const fs::path& root) {
        zelt::LibrarySession::open(zelt::LibraryPaths(root))->writer().scan();
    };
    const auto indexedOnce = [](const fs::path& root) { zelt::Library(zelt::LibraryPaths(root), false).scan(); };
    struct Case {
        const char* name;
        const char* command;  // "backUpTo" or "exportSummary"
        std::function<void(const fs::path& root)> arrange;
        std::vector<std::string> said;  // on standard error
        int status;
    };
    const std::vector<Case> cases{
        {"a backup",
         "backUpTo",
         indexedByZelt,
         {"The backup is complete but not in the backup history: ", "Zelt/Data/backup-history.json"},
         0},
        {"a summary", "exportSummary", indexedOnce, {}, 0},
        {"a backup of an older library",
         "backUpTo",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::indexedByAnOlderVersion(root);
         },
         {"The backup is complete but not in the backup history: "},
         0},
        {"a summary of an older library",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::indexedByAnOlderVersion(root);
         },
         {"Visit summary export failed: Could not open the library: The library was indexed by an older version "
          "of Zelt and cannot be brought up to date while the folder is read-only."},
         1},
        {"a backup of a library a crash left unfinished",
         "backUpTo",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::leftByACrash(root);
         },
         {std::string(zelt::Backup::leftUnfinishedNote), "The backup is complete but not in the backup history: "},
         0},
        // A journal is read where it lies: one that is damage is named as the journal's, and
        // "left unfinished" is kept for one SQLite would play back soundly.
        {"a summary of a library a crash left unfinished",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::leftByACrash(root);
         },
         {"Visit summary export failed: Could not open the library: The library's database was left unfinished by a "
          "program that stopped while writing to it, and cannot be repaired while the folder is read-only."},
         1},
        {"a backup of a library beside whose database a crash left a journal whose first sector was since damaged",
         "backUpTo",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::leftByACrash(root);
             zelt::test::journalMarkChanged(root);
         },
         {"The backup was made, but is incomplete. " + journalDamage().backup},
         3},
        {"a summary of a library beside whose database a crash left a journal whose first sector was since damaged",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::leftByACrash(root);
             zelt::test::journalMarkChanged(root);
         },
         {"Visit summary export failed: Could not open the library: " + journalDamage().summary},
         1},
        {"a backup of a library beside whose database another program left a write-ahead log",
         "backUpTo",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::logOfAnotherDatabase(root);
         },
         {"The backup was made, but is incomplete. " + logDamage().backup},
         3},
        {"a summary of a library beside whose database another program left a write-ahead log",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::logOfAnotherDatabase(root);
         },
         {"Visit summary export failed: Could not open the library: " + logDamage().summary},
         1},
        // Its own log is looked for where SQLite keeps it: beside the link's target.
        {"a summary of a library whose database another program left in its own write-ahead log",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::leftInItsLogByAnotherProgram(root);
         },
         {"Visit summary export failed: Could not open the library: " + std::string(ownLogWords)},
         1},
        {"a summary of a library whose database, reached through a link, another program left in its own "
         "write-ahead log",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::test::leftInItsLogByAnotherProgram(root);
             zelt::test::reachedThroughALink(root);
         },
         {"Visit summary export failed: Could not open the library: " + std::string(ownLogWords)},
         1},
        {"a summary of a library whose database was moved away",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             fs::remove(zelt::LibraryPaths(root).databasePath());
         },
         {"Visit summary export failed: Could not open the library: Zelt has not indexed the Medical folder ",
          " yet, and cannot while the folder is read-only."},
         1},
        {"a summary of an index that lost its documents",
         "exportSummary",
         [&](const fs::path& root) {
             indexedOnce(root);
             zelt::Database(zelt::LibraryPaths(root).databasePath(), false).execute("DELETE FROM documents;");
         },
         {"Visit summary export failed: Could not open the library: Zelt's index of the Medical folder ",
          " is incomplete and cannot be rebuilt while the folder is read-only."},
         1},
        {"a backup of a folder never opened",
         "backUpTo",
         [](const fs::path&) {},
         {"Backup failed: Could not open the library: Zelt has not indexed the Medical folder ",
          " yet, and cannot while the folder is read-only."},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir dir;
        const fs::path root = dir / "Medical";
        zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        c.arrange(root);
        const fs::path file = dir / "out" / (c.command == std::string("backUpTo") ? "Zelt.zeltbackup" : "Summary.pdf");
        fs::create_directories(file.parent_path());

        const fs::path database = zelt::LibraryPaths(root).databasePath();
        const std::optional<std::string> databaseBytes = zelt::readFile(database);
        std::vector<std::pair<std::string, std::string>> companions;
        for (const char* suffix : {"-journal", "-wal"})
            if (const auto bytes = zelt::readFile(database.string() + suffix)) companions.emplace_back(suffix, *bytes);

        const Ran ran = runOnReadOnly(*way, root, dir / "home", {QString("-") + c.command, qtext(file)});
        if (ran.status == 125) GTEST_SKIP() << "this system lets no test mount a folder read-only";
        EXPECT_EQ(ran.status, c.status) << ran.errors;
        for (const std::string& text : c.said) EXPECT_NE(ran.errors.find(text), std::string::npos) << ran.errors;
        EXPECT_EQ(ran.errors.find("SQLite"), std::string::npos) << ran.errors;
        EXPECT_TRUE(fs::is_empty(dir / "home/tmp")) << "the snapshot's staging was left behind";
        EXPECT_EQ(fs::exists(file), c.status != 1);
        const bool leftUnfinished = c.status == 0 && !companions.empty();
        if ((c.status == 3 || leftUnfinished) && fs::exists(file)) {
            // The database and its journal or log, byte for byte; the read-me says what they are.
            EXPECT_EQ(companions.size(), 1u);
            zelt::Backup::withMounted(file, std::nullopt, [&](const fs::path& mount) {
                const fs::path held = mount / "Medical/Zelt/Data/health.sqlite";
                EXPECT_TRUE(databaseBytes && zelt::readFile(held) == databaseBytes);
                for (const auto& [suffix, bytes] : companions)
                    EXPECT_EQ(zelt::readFile(held.string() + suffix), bytes) << suffix;
                const std::string readme = zelt::readFile(mount / "README.txt").value_or("");
                EXPECT_EQ(readme.find(zelt::Backup::leftUnfinishedNote) != std::string::npos, leftUnfinished) << readme;
                EXPECT_EQ(readme.find("damaged") == std::string::npos, leftUnfinished) << readme;
                return 0;
            });
        }
        if (c.status != 0 || !fs::exists(file)) continue;
        if (c.command == std::string("backUpTo")) {
            const zelt::Backup::Manifest manifest = zelt::Backup::manifestOf(file, std::nullopt);
            EXPECT_EQ(manifest.documents, 1);
            EXPECT_EQ(manifest.notCounted, std::nullopt);
            EXPECT_EQ(manifest.damagedDatabase, std::nullopt);
            EXPECT_EQ(manifest.leftUnfinished, leftUnfinished ? std::optional(true) : std::nullopt);
            if (!leftUnfinished) continue;
            // Restored, the journal is played back at the open: the crash's change is gone.
            const fs::path restored = dir / "restored" / "Medical";
            zelt::Backup::restore(file, std::nullopt, zelt::Backup::NewFolder{restored}, [](auto&) {});
            zelt::Library library(zelt::LibraryPaths(restored), false);
            EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'uncommitted'", {}), 0);
            EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents", {}), 1);
            EXPECT_FALSE(fs::exists(zelt::LibraryPaths(restored).databasePath().string() + "-journal"));
        } else {
            EXPECT_TRUE(visitsummary::isCompleteSummaryPdf(bytesOf(file)));
        }
    }
}

}  // namespace
}  // namespace zeltara::test

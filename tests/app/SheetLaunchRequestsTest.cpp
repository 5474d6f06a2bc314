#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "Zeltara/Shell/SheetLaunchRequests.hpp"
#include "tests/app/ShellHarness.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

struct Case {
    std::vector<std::string> words;                // after the program's name
    std::optional<fs::path> handed;                // the backup the window is to open
};

// The desktop opens a ".zeltbackup" file by starting the program with its path: the backup
// window opens on "Restore" with that file, named in full, whatever the folder the program
// started in. Other files are not backups and open nothing.
TEST(SheetLaunchRequests, ABackupFileOnTheCommandLineOpensTheRestoreTab) {
    const fs::path cwd = fs::current_path();
    const std::vector<Case> cases{
        {{"/media/disk/Zelt Backup 2026-11-20.zeltbackup"}, fs::path("/media/disk/Zelt Backup 2026-11-20.zeltbackup")},
        {{"-section", "labs", "Old.ZELTBACKUP"}, cwd / "Old.ZELTBACKUP"},
        {{"/tmp/report.pdf", "/tmp/second.zeltbackup"}, fs::path("/tmp/second.zeltbackup")},
        {{"/tmp/report.pdf"}, std::nullopt},
        {{"/tmp/zeltbackup"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{"Zeltara"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.words.empty() ? std::string("no words") : c.words.back());
        ShellHarness shell{LaunchArguments(argv)};
        QObject context;
        requestSheetsFromLaunchArguments(*shell.model, context);
        EXPECT_EQ(shell.model->backup().handedFile(), c.handed);
        EXPECT_EQ(shell.model->showBackupSheet(), c.handed.has_value());
        if (c.handed) {
            EXPECT_EQ(shell.model->backupTab(), "restore");
        }
    }
}

using Files = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

// Every file below `folder` with its size and modification time.
Files filesBelow(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

// The files without the library's lock, which a run that opens the library makes where it is
// missing (it tells other runs that this one has the library open).
Files withoutLock(Files files) {
    files.erase("Zelt/Data/" + std::string(zelt::LibraryLock::fileName));
    return files;
}

// The version the library's index is at; none where there is no index to read.
std::optional<std::int64_t> indexVersion(const fs::path& root) {
    try {
        zelt::Database db(zelt::LibraryPaths(root).databasePath(), true);
        return db.scalar("PRAGMA user_version", {});
    } catch (const zelt::DatabaseError&) {
        return std::nullopt;
    }
}

// "-backUpTo FILE" without a picture is a command for scripts: once the library is open the
// backup is written, recorded in the history, and the run ends with status 0; a backup that
// cannot be made, or a library that cannot be read, ends it with 1 and the reason in words on
// standard error (no SQL). It never goes on running, nor reports success for a backup not made.
// (A damaged database is backed up as it is, which UnattendedBackupCommand checks.)
// It never scans (a new file stays unindexed) nor writes a record. With no other Zelt on the
// library, one that cannot be read as it is (indexed by an older version, left unfinished by a
// crash, never opened) is first opened as the application opens it, which brings it up to date;
// beside a running Zelt the run only reads, so the library is backed up as it is; its own files
// are then the backup, its snapshot's staging and the history.
TEST(SheetLaunchRequests, BackUpToEndsTheRunWithTheBackupsOutcome) {
    std::shared_ptr<zelt::LibrarySession> runningZelt;
    struct Case {
        const char* name;
        std::string file;                              // relative to the test's folder
        std::function<void(Harness&)> arrange;
        std::optional<std::string> said;  // on standard error; none: success
        std::int64_t documents = 1;       // in the backup's database
        bool broughtUpToDate = false;     // else the library is as it was
    };
    const auto indexed = [](Harness& h) {
        h.index();
        h.put("Labs/2024-04-01 Urine.txt", "Urine\nProtein negative\n");
    };
    const std::vector<Case> cases{
        {"a backup made", "Zelt Backup.zeltbackup", indexed, std::nullopt},
        {"a folder that is not there", "missing/Zelt Backup.zeltbackup", indexed, "Backup failed: "},
        {"a folder Zelt has never opened", "Zelt Backup.zeltbackup", [](Harness&) {}, std::nullopt, 0, true},
        {"an empty database file", "Zelt Backup.zeltbackup", [](Harness& h) { h.put("Zelt/Data/health.sqlite", ""); },
         std::nullopt, 0, true},
        {"a library indexed by an older version", "Zelt Backup.zeltbackup",
         [&](Harness& h) {
             indexed(h);
             zelt::test::indexedByAnOlderVersion(h.root);
         },
         std::nullopt, 1, true},
        {"a library a crash left unfinished", "Zelt Backup.zeltbackup",
         [&](Harness& h) {
             indexed(h);
             zelt::test::leftByACrash(h.root);
         },
         std::nullopt, 1, true},
        {"an older library beside a running Zelt", "Zelt Backup.zeltbackup",
         [&](Harness& h) {
             indexed(h);
             runningZelt = zelt::LibrarySession::open(zelt::LibraryPaths(h.root));
             zelt::test::indexedByAnOlderVersion(h.root);
         },
         std::nullopt, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir out;
        const fs::path file = out / c.file;
        Harness harness({{"backUpTo", file.string()}});
        harness.put("Labs/2024-03-05 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        c.arrange(harness);
        const auto before = filesBelow(harness.root);
        const std::optional<std::int64_t> versionBefore = indexVersion(harness.root);
        QObject context;
        testing::internal::CaptureStderr();
        AppModel& model = harness.start();
        requestSheetsFromLaunchArguments(model, context);
        const bool ended = waitUntil([&] { return harness.terminated > 0 || !harness.exits.empty(); });
        const std::string errors = testing::internal::GetCapturedStderr();
        runningZelt.reset();
        EXPECT_TRUE(ended) << "the run never ended";
        if (!ended) continue;
        if (!c.said) {
            EXPECT_TRUE(harness.endedByQuitting())
                << harness.terminated << " terminations, " << harness.exits.size() << " exits";
            EXPECT_EQ(errors.find("Backup failed"), std::string::npos) << errors;
            if (!model.backup().last()) {
                ADD_FAILURE() << "no backup was made: " << errors;
                continue;
            }
            const zelt::Backup::Manifest manifest = zelt::Backup::manifestOf(file, std::nullopt);
            EXPECT_EQ(static_cast<std::int64_t>(manifest.files.size()), model.backup().last()->files);
            EXPECT_EQ(manifest.documents, c.documents) << "the run scanned, or backed up another database";
            EXPECT_EQ(std::optional<std::int64_t>(manifest.schemaVersion), indexVersion(harness.root));
            const auto history =
                BackupHistory::load(BackupHistory::fileOf(model.library()->paths()), zelt::systemClock());
            ASSERT_EQ(history.records.size(), 1U) << "the backup is in the history before the run ends";
            EXPECT_EQ(history.records.front().path, file.string());
            EXPECT_EQ(zelt::Library(zelt::LibraryPaths(harness.root), true).allRecordIDs().size(),
                      static_cast<std::size_t>(c.documents));
            if (c.broughtUpToDate) {
                EXPECT_EQ(indexVersion(harness.root), std::int64_t{zelt::Schema::version});
                EXPECT_FALSE(fs::exists(zelt::LibraryPaths(harness.root).databasePath().string() + "-journal"));
                continue;
            }
            EXPECT_EQ(indexVersion(harness.root), versionBefore);
            auto after = filesBelow(harness.root);
            EXPECT_EQ(after.erase("Zelt/Data/backup-history.json"), 1u);
            EXPECT_EQ(withoutLock(after), withoutLock(before)) << "the run wrote into the library";
        } else {
            EXPECT_EQ(harness.terminated, 0);
            EXPECT_EQ(harness.exits, std::vector<int>{1});
            EXPECT_NE(errors.find(*c.said), std::string::npos) << errors;
            EXPECT_EQ(errors.find("SQLite"), std::string::npos) << errors;
            EXPECT_FALSE(fs::exists(file));
            EXPECT_EQ(withoutLock(filesBelow(harness.root)), withoutLock(before)) << "the run wrote into the library";
        }
    }
}

}  // namespace
}  // namespace zeltara::test

#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "Zeltara/Shell/SheetLaunchRequests.hpp"
#include "tests/app/ShellHarness.hpp"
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

// Every file below `folder` with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> filesBelow(const fs::path& folder) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

// "-backUpTo FILE" without a picture is a command for scripts: once the library is open the
// backup is written, recorded in the history, and the run ends with status 0; a backup that
// cannot be made, or a library that cannot be opened, ends it with 1 and the reason in words on
// standard error (no SQL). It never goes on running, nor reports success for a backup not made.
// Another Zelt may be running on the library: the run only reads it, so it neither scans (a new
// file stays unindexed) nor writes the database or a record; its own files are the backup, its
// snapshot's staging and the history.
TEST(SheetLaunchRequests, BackUpToEndsTheRunWithTheBackupsOutcome) {
    struct Case {
        const char* name;
        std::string file;                              // relative to the test's folder
        std::function<void(Harness&)> arrange;
        std::optional<std::string> said;               // on standard error; none: success
    };
    const auto indexed = [](Harness& h) {
        h.index();
        h.put("Labs/2024-04-01 Urine.txt", "Urine\nProtein negative\n");
    };
    const std::vector<Case> cases{
        {"a backup made", "Zelt Backup.zeltbackup", indexed, std::nullopt},
        {"a folder that is not there", "missing/Zelt Backup.zeltbackup", indexed, "Backup failed: "},
        {"a damaged database", "Zelt Backup.zeltbackup",
         [](Harness& h) { h.put("Zelt/Data/health.sqlite", std::string(4096, '\x5a')); },
         "Backup failed: Could not open the library: The library's database is damaged or not a database."},
        {"a folder Zelt has not indexed", "Zelt Backup.zeltbackup", [](Harness&) {},
         "Backup failed: Could not open the library: Zelt has not indexed the Medical folder "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir out;
        const fs::path file = out / c.file;
        Harness harness({{"backUpTo", file.string()}});
        harness.put("Labs/2024-03-05 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        c.arrange(harness);
        const auto before = filesBelow(harness.root);
        QObject context;
        testing::internal::CaptureStderr();
        AppModel& model = harness.start();
        requestSheetsFromLaunchArguments(model, context);
        const bool ended = waitUntil([&] { return harness.terminated > 0 || !harness.exits.empty(); });
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended) << "the run never ended";
        if (!ended) continue;
        if (!c.said) {
            EXPECT_EQ(harness.terminated, 1);
            EXPECT_TRUE(harness.exits.empty());
            EXPECT_EQ(errors.find("Backup failed"), std::string::npos) << errors;
            ASSERT_TRUE(model.backup().last());
            EXPECT_EQ(static_cast<std::int64_t>(zelt::Backup::manifestOf(file, std::nullopt).files.size()),
                      model.backup().last()->files);
            const auto history = BackupHistory::load(BackupHistory::fileOf(model.library()->paths()), zelt::systemClock());
            ASSERT_EQ(history.records.size(), 1U) << "the backup is in the history before the run ends";
            EXPECT_EQ(history.records.front().path, file.string());
            auto after = filesBelow(harness.root);
            EXPECT_EQ(after.erase("Zelt/Data/backup-history.json"), 1u);
            EXPECT_EQ(after, before) << "the run wrote into the library";
            EXPECT_EQ(zelt::Library(zelt::LibraryPaths(harness.root), true).allRecordIDs().size(), 1u);
        } else {
            EXPECT_EQ(harness.terminated, 0);
            EXPECT_EQ(harness.exits, std::vector<int>{1});
            EXPECT_NE(errors.find(*c.said), std::string::npos) << errors;
            EXPECT_EQ(errors.find("SQLite"), std::string::npos) << errors;
            EXPECT_FALSE(fs::exists(file));
            EXPECT_EQ(filesBelow(harness.root), before) << "the run wrote into the library";
        }
    }
}

}  // namespace
}  // namespace zeltara::test

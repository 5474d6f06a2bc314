#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Shell/SheetLaunchRequests.hpp"
#include "tests/app/ShellHarness.hpp"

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

}  // namespace
}  // namespace zeltara::test

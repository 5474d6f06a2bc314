#include <gtest/gtest.h>

#include <QLabel>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "tests/app/BackupHeldAsItIs.hpp"
#include "tests/app/DamagedWindow.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

// The moment before a repair is when a backup of what is there matters most. On the error page,
// Settings → "Back Up Now…" → "Choose Location & Back Up…" → a path backs up the library whose
// database is no database: the window says it was made with the damaged database as it was, and
// the backup holds that file byte for byte, and its journal, which the open left where it was.
TEST(DamagedDatabaseWindow, ALibraryWhoseDatabaseIsDamagedIsBackedUpFromTheWindow) {
    const std::string journal = "its journal";
    DamagedWindow d([&](Harness& harness) {
        damagedLibrary(harness);
        zelt::writeFileAtomically(zelt::LibraryPaths(harness.root).databasePath().string() + "-journal", journal);
    });
    ASSERT_TRUE(d.model->databaseDamaged());
    const fs::path backup = d.harness.dir / "out" / "damaged.zeltbackup";
    fs::create_directories(backup.parent_path());

    backup::BackupPane* pane = backedUpFromTheWindow(d, backup);
    ASSERT_NE(pane, nullptr);
    // The history counts it as incomplete, as the window's "Last backup" says.
    auto* last = pane->findChild<QLabel*>(QStringLiteral("lastBackup"));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(waitUntil([&] { return last->text().endsWith(QStringLiteral(" · incomplete (damaged database)")); }))
        << last->text().toStdString();

    const auto [manifest, report] = zelt::Backup::verify(backup, std::nullopt, {});
    EXPECT_TRUE(report.failedFiles.empty());
    EXPECT_EQ(manifest.damagedDatabase, std::optional(true)) << "the restore pane says so";
    const auto held = zelt::Backup::withMounted(backup, std::nullopt, [](const fs::path& root) {
        return std::make_pair(zelt::readFile(root / "Medical/Zelt/Data/health.sqlite"),
                              zelt::readFile(root / "Medical/Zelt/Data/health.sqlite-journal"));
    });
    EXPECT_EQ(held.first, damagedBytes);
    EXPECT_EQ(held.second, journal);
}

// A database damaged in its middle, where the open does not look, as the sample library's can
// be: random bytes that make SQLite's copy fail with "database or disk is full" on a disk with
// room to spare. Zelt opens the library and shows its screens; a backup from the window is made
// of everything all the same, the database as it is, and says that the database is damaged,
// not that the disk is full.
TEST(DamagedDatabaseWindow, ADatabaseDamagedInItsMiddleIsBackedUpAsItIsFromTheWindow) {
    bool copied = false;
    bool damaged = false;
    DamagedWindow d(
        [&](Harness& harness) {
            copied = copyTheSampleLibrary(harness.root);
            damaged = copied && zelt::test::damagedInItsMiddle(harness.root).has_value();
        },
        true, {}, std::nullopt);
    if (!copied) GTEST_SKIP() << "built without the sample library";
    ASSERT_TRUE(damaged) << "no place in the sample library's database gives that damage";
    ASSERT_EQ(d.model->loadError(), std::nullopt);
    EXPECT_TRUE(d.window->screenHost().isVisible());
    const fs::path backup = d.harness.dir / "out" / "damaged.zeltbackup";
    fs::create_directories(backup.parent_path());

    ASSERT_NE(backedUpFromTheWindow(d, backup), nullptr);
    const auto [manifest, report] = zelt::Backup::verify(backup, std::nullopt, {});
    EXPECT_TRUE(report.failedFiles.empty());
    EXPECT_EQ(manifest.damagedDatabase, std::optional(true));
    EXPECT_EQ(notHeldAsTheyAre(backup, d.harness.root), std::vector<std::string>{});
}

}  // namespace
}  // namespace zeltara::test

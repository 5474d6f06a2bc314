#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/app/BackupHeldAsItIs.hpp"
#include "tests/app/MountNamespace.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// The program mounts a small disk (64 MiB) on the folder `small` in its mount namespace, copies
// the library `library` onto it as "Medical", fills the disk but for one mebibyte, less than
// the database takes, and starts the rest of its arguments.
const char* const onASmallDisk = R"(small=$1; library=$2; shift 2
mount -t tmpfs -o size=67108864 tmpfs "$small" || exit 125
cp -a "$library" "$small/Medical" || exit 124
free=$(( $(stat -f -c %a "$small") * $(stat -f -c %S "$small") ))
head -c $(( free - 1048576 )) /dev/zero > "$small/taken" || exit 124
exec "$@")";

}  // namespace

// A scheduled backup (as `env -i` starts it) of a library on a disk with less room than its
// database takes: a damaged database, whose copy SQLite cannot make and would not be sound, needs
// no copy, and the library is backed up with its files and its database as they are, the run
// ending with 3, never told as a full disk. Only a sound database, whose copy the disk cannot
// take, is told as a full disk, with no backup.
TEST(SmallDiskBackupCommand, ADamagedDatabaseIsBackedUpAsItIsAndOnlyASoundOnesCopyIsToldAsAFullDisk) {
    const std::optional<QStringList> way = mountNamespace();
    if (!way) GTEST_SKIP() << "this system lets no test mount a disk of its own";
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "a damaged database" : "a sound database");
        zelt::test::TempDir dir;
        const fs::path library = dir / "Medical";
        if (!copyTheSampleLibrary(library)) GTEST_SKIP() << "built without the sample library";
        if (damaged) {
            ASSERT_TRUE(zelt::test::damagedInItsMiddle(library))
                << "no place in the sample library's database gives that damage";
        }
        const fs::path small = dir / "small";
        fs::create_directories(small);
        // The library as the run sees it, on the small disk.
        const fs::path root = small / "Medical";
        const fs::path backup = dir / "out/Zelt.zeltbackup";
        fs::create_directories(backup.parent_path());

        ZeltaraProcess run(root, dir / "home");
        run.bare = true;
        const QStringList through =
            QStringList{"unshare"} + *way + QStringList{"sh", "-c", onASmallDisk, "sh", qtext(small), qtext(library)};
        ASSERT_TRUE(run.start({"-backUpTo", qtext(backup)}, through));
        const int status = run.finish(4 * zelt::test::patience);
        const std::string errors = run.errors();
        if (status == 125) GTEST_SKIP() << "this system lets no test mount a disk of its own";
        for (const char* unsaid : {"SQLite", "filesystem error"})
            EXPECT_EQ(errors.find(unsaid), std::string::npos) << errors;
        if (!damaged) {
            EXPECT_EQ(status, 1) << errors;
            EXPECT_NE(errors.find("Backup failed: The disk is full: there is no room left in “" +
                                  zelt::LibraryPaths(root).dataDir().string() + "”. Free some space, then try again."),
                      std::string::npos)
                << errors;
            EXPECT_FALSE(fs::exists(backup));
            continue;
        }
        EXPECT_EQ(status, 3) << errors;
        EXPECT_NE(
            errors.find("The backup was made, but is incomplete. " + std::string(zelt::Backup::damagedDatabaseNote)),
            std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("The disk is full"), std::string::npos) << errors;
        if (!fs::exists(backup)) {
            ADD_FAILURE() << "no backup was made";
            continue;
        }
        EXPECT_TRUE(zelt::Backup::verify(backup, std::nullopt, {}).second.failedFiles.empty());
        EXPECT_EQ(notHeldAsTheyAre(backup, library), std::vector<std::string>{});
    }
}

}  // namespace zeltara::test

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// A Medical folder never opened by Zelt that holds a file named in Latin-1, as an old Windows
// zip with Czech or Slovak names unpacks: "-backUpTo" makes a backup that verifies and
// restores every file byte for byte under its own name.
TEST(BackupFileNamesCommand, AFileNamedInLatin1IsBackedUpVerifiedAndRestoredUnderItsOwnName) {
    zelt::test::TempDir dir;
    const fs::path root = dir / "nu";
    const std::string latin1 = "Letters/n\xe9v.txt";
    zelt::test::put(root / "Letters/a.txt", "a\n");
    zelt::test::put(root / latin1, "x\n");
    const fs::path backup = dir / "nu.zeltbackup";

    const Ran ran = runZeltara(root, dir / "home", {"-backUpTo", qtext(backup)});
    ASSERT_EQ(ran.status, 0) << ran.errors;

    const auto [manifest, verified] = zelt::Backup::verify(backup, std::nullopt, {});
    EXPECT_EQ(verified.failedFiles, std::vector<std::string>{});
    EXPECT_EQ(verified.verifiedFiles, static_cast<std::int64_t>(manifest.files.size()));

    const fs::path restored = dir / "restored";
    const zelt::Backup::Report report =
        zelt::Backup::restore(backup, std::nullopt, zelt::Backup::NewFolder{restored}, {});
    EXPECT_TRUE(report.notRestored.empty()) << report.description();
    EXPECT_EQ(report.restored, static_cast<std::int64_t>(manifest.files.size()));
    EXPECT_EQ(zelt::readFile(restored / latin1), "x\n");
    EXPECT_EQ(zelt::readFile(restored / "Letters/a.txt"), "a\n");
    EXPECT_TRUE(fs::is_regular_file(restored / "Zelt/Data/health.sqlite"));
}

}  // namespace
}  // namespace zeltara::test

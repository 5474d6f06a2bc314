#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

// A backup of a library whose search index is damaged inside its rows (SQLite's integrity check
// passes, FTS5's fails) holds a sound database: the copy's check finds the index damaged by
// FTS5's own check and makes it anew from the copy's text, so the backup's database passes both
// checks and holds every Apple Health sample, while the library's own file stays as it is.
TEST(BackupSearchIndex, ADamagedSearchIndexIsMadeAnewInTheBackupsCopy) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    test::TempDir dir;
    const LibraryPaths paths(dir / "Medical");
    fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
    const auto samplesOf = [](const fs::path& database) {
        return Database(database, true).scalar("SELECT COUNT(*) FROM health_samples", {});
    };
    const std::int64_t samples = samplesOf(paths.databasePath());
    test::damageInsideTheSearchIndex(paths.databasePath());
    const std::vector<std::string> sound{"ok", "ok"};
    ASSERT_NE(test::sqliteChecksOf(paths.databasePath(), dir / "checked.sqlite"), sound);
    const std::string damaged = test::fileDigest(paths.databasePath());

    const fs::path backup = dir / "b.zeltbackup";
    Backup::Created created;
    {
        Library library(paths, true);
        created = Backup::create(library, backup, {}, {});
    }
    EXPECT_TRUE(created.complete());
    EXPECT_EQ(test::fileDigest(paths.databasePath()), damaged);
    Backup::withMounted(backup, std::nullopt, [&](const fs::path& mount) {
        const fs::path held = mount / "Medical" / "Zelt" / "Data" / "health.sqlite";
        EXPECT_EQ(test::sqliteChecksOf(held, dir / "held.sqlite"), sound);
        EXPECT_EQ(samplesOf(dir / "held.sqlite"), samples);
        return 0;
    });
#endif
}

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZeltCore/library/DamagedDatabase.hpp"
#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

// A search index damaged inside its rows (the sample library's, as SQLite's own checks judge it:
// quick_check passes, FTS5's integrity-check fails) is found by the check of every page, which
// writes nothing to find it, and not by the check an open makes. The damaged database's
// set-aside makes the index anew from the database's own text instead: nothing is set aside, the
// Apple Health samples stay, SQLite's checks pass and the search reads again.
TEST(SearchIndexCheck, DamageInsideTheIndexIsFoundAndMadeAnewKeepingTheRest) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    test::TempDir dir;
    const LibraryPaths paths(dir / "Medical");
    fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
    const fs::path database = paths.databasePath();
    const auto samples = [&] { return Database(database, true).scalar("SELECT COUNT(*) FROM health_samples", {}); };
    const auto hits = [&] {
        return Database(database, true).scalar("SELECT COUNT(*) FROM search WHERE search MATCH '\"hemoglobin\"*'", {});
    };
    const std::int64_t samplesBefore = samples();
    const std::int64_t hitsBefore = hits();
    ASSERT_GT(hitsBefore, 0);
    const std::vector<std::string> sound{"ok", "ok"};
    ASSERT_EQ(test::sqliteChecksOf(database, dir / "checked.sqlite"), sound);
    EXPECT_EQ(DatabaseCheck::of(database, DatabaseCheck::Depth::everyPage).finding, DatabaseCheck::Finding::sound);

    test::damageInsideTheSearchIndex(database);
    const std::vector<std::string> checks = test::sqliteChecksOf(database, dir / "checked.sqlite");
    ASSERT_EQ(checks.size(), 2U);
    ASSERT_EQ(checks[0], "ok");
    ASSERT_NE(checks[1], "ok");
    EXPECT_THROW(hits(), DatabaseError);

    const std::map<std::string, std::string> before = test::folderDigests(paths.dataDir());
    EXPECT_EQ(DatabaseCheck::of(database, DatabaseCheck::Depth::schema).finding, DatabaseCheck::Finding::sound);
    const DatabaseCheck::Result found = DatabaseCheck::of(database, DatabaseCheck::Depth::everyPage);
    EXPECT_EQ(found.finding, DatabaseCheck::Finding::searchIndexDamaged);
    ASSERT_TRUE(found.failure);
    EXPECT_TRUE(found.failure->damaged()) << found.failure->what();
    EXPECT_EQ(test::folderDigests(paths.dataDir()), before);

    const DamagedDatabase::Outcome outcome = DamagedDatabase::setAside(paths, systemClock());
    EXPECT_TRUE(outcome.opensNow);
    EXPECT_TRUE(outcome.searchIndexRebuilt);
    EXPECT_FALSE(outcome.kept);
    EXPECT_EQ(test::sqliteChecksOf(database, dir / "checked.sqlite"), sound);
    EXPECT_EQ(DatabaseCheck::of(database, DatabaseCheck::Depth::everyPage).finding, DatabaseCheck::Finding::sound);
    EXPECT_EQ(samples(), samplesBefore);
    EXPECT_EQ(hits(), hitsBefore);
#endif
}

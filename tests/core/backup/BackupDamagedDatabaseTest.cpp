#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/Sha256.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> companionSuffixes{"-journal", "-wal", "-shm"};

std::vector<std::string> listedPaths(const Backup::Manifest& manifest) {
    std::vector<std::string> paths;
    for (const Backup::FileEntry& entry : manifest.files) paths.push_back(entry.path);
    return paths;
}

std::string digestOf(std::string_view bytes) {
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

bool listsPath(const Backup::Manifest& manifest, const std::string& path) {
    const std::vector<std::string> paths = listedPaths(manifest);
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// A copy of the sample library at `dir` / "Medical"; none where the build has no sample library.
fs::path copyOfTheSampleLibrary(const test::TempDir& dir) {
#ifdef ZELT_SAMPLE_LIBRARY
    const fs::path root = dir / "Medical";
    fs::copy(ZELT_SAMPLE_LIBRARY, root, fs::copy_options::recursive);
    return root;
#else
    (void)dir;
    return {};
#endif
}

}  // namespace

// A database damaged where Zelt's open does not look (its header and schema read well) either
// cannot be copied for the backup or gives a damaged copy: random bytes in its middle make
// SQLite's copy fail with "database or disk is full" on a disk with room to spare, and a journal
// with a damaged body, played back by an open, leaves a file whose copy is damaged. Neither fails
// the backup nor is told as a full disk: the backup holds the library's files and the database
// with its companions byte for byte as they are, and says that the database is damaged.
TEST(BackupDamagedDatabase, ADatabaseThatCannotBeCopiedSoundlyIsBackedUpAsItIs) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& root)> damage;
    };
    const std::vector<Case> cases{
        {"random bytes in its middle", [](const fs::path& root) { return test::damagedInItsMiddle(root).has_value(); }},
        {"a journal with a damaged body, played back",
         [](const fs::path& root) {
             test::leftByACrashWithADamagedJournal(root);
             Database(LibraryPaths(root).databasePath(), false).scalar("SELECT COUNT(*) FROM sqlite_master", {});
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path root = copyOfTheSampleLibrary(dir);
        if (root.empty()) GTEST_SKIP() << "built without the sample library";
        ASSERT_TRUE(c.damage(root)) << "no place in the sample library's database gives that damage";
        const LibraryPaths paths(root);

        const fs::path backup = dir / "b.zeltbackup";
        Backup::Created created;
        try {
            Library library(paths, true);
            created = Backup::create(library, backup, {}, {});
        } catch (const std::exception& failure) {
            ADD_FAILURE() << "no backup: " << failure.what();
            continue;
        }
        EXPECT_TRUE(created.damagedDatabase);
        EXPECT_TRUE(Backup::verify(backup, std::nullopt, {}).second.failedFiles.empty());
        const std::map<std::string, std::string> held =
            Backup::withMounted(backup, std::nullopt, [](const fs::path& mount) { return test::filesUnder(mount / "Medical"); });
        for (const auto& [path, bytes] : test::filesUnder(root)) {
            if (path.starts_with("Zelt/") && !path.starts_with("Zelt/Data/health.sqlite")) continue;
            const auto found = held.find(path);
            EXPECT_TRUE(found != held.end() && found->second == bytes) << path << " is not in the backup as it is";
        }
        for (const auto& entry : fs::directory_iterator(paths.dataDir()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".zelt-backup-")) << "staging left behind";
    }
}

// "Add what's missing" on a library whose database is damaged in its middle, which Zelt's open
// does not look at: the merge places the files the library lost, but its copy of the database
// ("pre-restore") cannot be made soundly, which is damage, not a full disk. Nothing is written
// into the damaged file (no index rebuilt into it, nothing of the backup's database added, no
// copy left beside it), and the report says so in words with the way forward; SQLite's words go
// to the log file alone. A retry ends the same way.
TEST(BackupDamagedDatabase, AddingWhatIsMissingToADamagedDatabasePlacesTheFilesAndChangesNothingInIt) {
    test::TempDir dir;
    const fs::path root = copyOfTheSampleLibrary(dir);
    if (root.empty()) GTEST_SKIP() << "built without the sample library";
    const LibraryPaths paths(root);
    const fs::path backup = dir / "b.zeltbackup";
    {
        Library library(paths, true);
        ASSERT_FALSE(Backup::create(library, backup, {}, {}).damagedDatabase);
    }
    const fs::path lost = root / "Labs/2018-07 Labor Wien.pdf";
    const std::optional<std::string> lostBytes = readFile(lost);
    ASSERT_TRUE(lostBytes);
    ASSERT_TRUE(test::damagedInItsMiddle(root)) << "no place in the sample library's database gives that damage";
    const std::optional<std::string> damaged = readFile(paths.databasePath());

    test::LogCapture log;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        fs::remove(lost);
        Backup::Report report;
        try {
            Library library(paths, false);
            report = Backup::restore(backup, std::nullopt, Backup::MergeInto{&library}, {});
        } catch (const std::exception& failure) {
            ADD_FAILURE() << "the merge failed: " << failure.what();
            continue;
        }
        EXPECT_EQ(readFile(lost), lostBytes);
        EXPECT_EQ(report.databaseAction,
                  "the library's database is damaged or not a database, so nothing was changed in it: its index was "
                  "not rebuilt, and the readings of measurement logs and the Apple Health data in the backup's own "
                  "database were not added (rebuild the index from the record files in Zelt, then add what's missing "
                  "from this backup again to add them)");
        EXPECT_EQ(readFile(paths.databasePath()), damaged) << "the merge wrote into the damaged database";
        for (const auto& entry : fs::directory_iterator(paths.dataDir()))
            EXPECT_EQ(entry.path().filename().string().find("pre-restore"), std::string::npos) << entry.path();
    }
    for (const std::string& line : log.shownLines()) {
        EXPECT_EQ(line.find("SQLite"), std::string::npos) << line;
        EXPECT_EQ(line.find("disk is full"), std::string::npos) << line;
    }
    EXPECT_NE(log.text().find("Restore: the library's database cannot be copied: SQLite "), std::string::npos);
}

// A backup of a library whose database is damaged holds the database's journal, write-ahead log
// and shared-memory file as they are beside it, and a restore into a new folder places them
// beside the database, as they were.
TEST(BackupDamagedDatabase, HoldsItsCompanionsAsTheyAreAndARestorePlacesThemBesideIt) {
    test::TempDir dir;
    const LibraryPaths paths(dir / "Medical");
    test::put(paths.root() / "Labs/a.txt", "a report");
    { Library(paths, false).scan(); }
    writeFileAtomically(paths.databasePath(), std::string(4096, 'Z') + "no database");
    for (const std::string& suffix : companionSuffixes)
        writeFileAtomically(paths.databasePath().string() + suffix, "its " + suffix);

    const fs::path backup = dir / "damaged.zeltbackup";
    const Backup::Created created = Backup::createWithDamagedDatabase(paths, backup, {}, {});
    EXPECT_TRUE(created.damagedDatabase);
    for (const std::string& suffix : companionSuffixes)
        EXPECT_TRUE(listsPath(created.manifest, "Zelt/Data/health.sqlite" + suffix)) << suffix;
    EXPECT_TRUE(Backup::verify(backup, std::nullopt, {}).second.failedFiles.empty());

    const fs::path restored = dir / "Restored";
    const Backup::Report report = Backup::restore(backup, std::nullopt, Backup::NewFolder{restored}, {});
    EXPECT_TRUE(report.notRestored.empty()) << report.description();
    const std::map<std::string, std::string> files = test::filesUnder(restored / "Zelt/Data");
    EXPECT_EQ(files.at("health.sqlite"), std::string(4096, 'Z') + "no database");
    for (const std::string& suffix : companionSuffixes) EXPECT_EQ(files.at("health.sqlite" + suffix), "its " + suffix);
}

// A journal or write-ahead log is played into the database beside it when that is opened: a
// restore places one only beside the database it came with, never beside one that was there
// (a folder that already holds a library, the library a merge adds to); the rest is placed.
TEST(BackupDamagedDatabase, ACompanionIsPlacedOnlyBesideTheDatabaseItCameWith) {
    test::TempDir dir;
    const auto craft = [&](const fs::path& file, bool withTheDatabase) {
        std::vector<std::pair<std::string, std::string>> held{{"a.txt", "a"},
                                                              {"Zelt/Data/health.sqlite-journal", "a forged journal"},
                                                              {"Zelt/Data/health.sqlite-wal", "a forged log"}};
        if (withTheDatabase) held.emplace_back("Zelt/Data/health.sqlite", "the backup's database");
        Backup::Manifest manifest;
        for (const auto& [path, bytes] : held)
            manifest.files.push_back({path, static_cast<std::int64_t>(bytes.size()), digestOf(bytes)});
        test::handMadeBackup(file, manifest, held);
    };
    craft(dir / "crafted.zeltbackup", true);

    // A folder that holds a library already.
    const fs::path target = dir / "Target";
    test::put(target / "Zelt/Data/health.sqlite", "the library's own database");
    const Backup::Report report =
        Backup::restore(dir / "crafted.zeltbackup", std::nullopt, Backup::NewFolder{target}, {});
    EXPECT_EQ(readFile(target / "a.txt"), "a");
    EXPECT_EQ(readFile(target / "Zelt/Data/health.sqlite"), "the library's own database");
    for (const char* companion : {"Zelt/Data/health.sqlite-journal", "Zelt/Data/health.sqlite-wal"}) {
        EXPECT_FALSE(fs::exists(target / companion)) << companion;
        EXPECT_TRUE(std::any_of(report.notRestored.begin(), report.notRestored.end(),
                                [&](const Backup::NotRestored& missing) { return missing.path == companion; }))
            << report.description();
    }

    // A merge (of a backup whose companions came without their database).
    craft(dir / "companions.zeltbackup", false);
    test::TestLibrary library;
    Backup::restore(dir / "companions.zeltbackup", std::nullopt, Backup::MergeInto{&library.library()}, {});
    EXPECT_EQ(readFile(library.root() / "a.txt"), "a");
    for (const char* companion : {"Zelt/Data/health.sqlite-journal", "Zelt/Data/health.sqlite-wal"})
        EXPECT_FALSE(fs::exists(library.root() / companion)) << companion;
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'documents'", {}), 1);
}

// The mark of a set-aside under way names files of the library at that moment: a backup leaves
// it out, and a restore or a merge of a backup that holds one (an earlier version's) never
// places it, where it would send a sound database aside at the next open.
TEST(BackupSetAsideMark, ABackupLeavesItOutAndARestoreNeverPlacesOne) {
    test::TempDir dir;
    {
        test::TestLibrary library;
        library.file("a.txt", "a");
        library.file("Zelt/Data/database-set-aside", "health.damaged-2026-12-15T09-30-00Z.sqlite\n");
        const Backup::Created created = Backup::create(library.library(), dir / "made.zeltbackup", {}, {});
        EXPECT_TRUE(listsPath(created.manifest, "a.txt"));
        EXPECT_FALSE(listsPath(created.manifest, "Zelt/Data/database-set-aside"))
            << testing::PrintToString(listedPaths(created.manifest));
    }

    const std::vector<std::pair<std::string, std::string>> held{
        {"a.txt", "a"}, {"Zelt/Data/database-set-aside", "health.damaged-2026-12-15T09-30-00Z.sqlite\n"}};
    Backup::Manifest manifest;
    for (const auto& [path, bytes] : held)
        manifest.files.push_back({path, static_cast<std::int64_t>(bytes.size()), digestOf(bytes)});
    test::handMadeBackup(dir / "crafted.zeltbackup", manifest, held);

    const fs::path target = dir / "Restored";
    Backup::restore(dir / "crafted.zeltbackup", std::nullopt, Backup::NewFolder{target}, {});
    EXPECT_EQ(readFile(target / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(target / "Zelt/Data/database-set-aside"));

    test::TestLibrary library;
    Backup::restore(dir / "crafted.zeltbackup", std::nullopt, Backup::MergeInto{&library.library()}, {});
    EXPECT_EQ(readFile(library.root() / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(library.root() / "Zelt/Data/database-set-aside"));
}

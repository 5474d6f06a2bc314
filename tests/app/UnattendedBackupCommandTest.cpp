#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "tests/app/BackupHeldAsItIs.hpp"
#include "tests/app/CommandsOnDamage.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/FailingReads.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// How long a run may take before it counts as hung: it backs up the program's own copy (some
// hundred megabytes of a sanitized build, compressed), which on two cores shared with other
// tests takes longer than what one ordinary wait allows.
constexpr std::chrono::milliseconds runPatience = 4 * zelt::test::patience;

// The run of "-backUpTo FILE" as a script starts it, on the Medical folder `root` with settings,
// runtime and temporary folders of its own in `home`, reading only what the modes let it read.
struct BackupCommand : ZeltaraProcess {
    using ZeltaraProcess::ZeltaraProcess;

    fs::path temporary() const { return home / "tmp"; }

    // False when this system has no way to start the program so.
    bool start(const fs::path& file) {
        const std::optional<QStringList> through = withoutReadingPastModes();
        if (!through) return false;
        return ZeltaraProcess::start({"-backUpTo", QString::fromStdString(file.string())}, *through);
    }

    // The exit status, or -1 when the run did not end by itself in time or ended by a signal.
    int finish() { return ZeltaraProcess::finish(runPatience); }
};

// The paths a backup's manifest lists.
std::vector<std::string> listedIn(const zelt::Backup::Manifest& manifest) {
    std::vector<std::string> paths;
    for (const zelt::Backup::FileEntry& entry : manifest.files) paths.push_back(entry.path);
    return paths;
}

bool lists(const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Waits for the run and checks that it made the backup, incomplete: status 3, each of `said` on
// standard error and nothing in the C++ library's words, a backup file that verifies whole.
// The paths its manifest lists.
std::vector<std::string> madeIncomplete(ZeltaraProcess& run, const fs::path& backup,
                                        std::initializer_list<const char*> said) {
    const int status = run.finish(runPatience);
    const std::string errors = run.errors();
    EXPECT_EQ(status, 3) << errors;
    for (const char* words : said) EXPECT_NE(errors.find(words), std::string::npos) << words << "\n" << errors;
    for (const char* unsaid : {"filesystem error", "Could not open the library", "The disk is full"})
        EXPECT_EQ(errors.find(unsaid), std::string::npos) << errors;
    if (!fs::exists(backup)) {
        ADD_FAILURE() << "no backup was made";
        return {};
    }
    const auto [manifest, report] = zelt::Backup::verify(backup, std::nullopt, {});
    EXPECT_TRUE(report.failedFiles.empty()) << testing::PrintToString(report.failedFiles);
    EXPECT_EQ(report.verifiedFiles, static_cast<std::int64_t>(manifest.files.size()));
    return listedIn(manifest);
}

// The backups' own names in `folder`: staging folders and partial files.
std::vector<std::string> backupStagingIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".zelt-backup-")) names.push_back(entry.path().filename());
    return names;
}

// A Medical folder that Zelt has indexed.
fs::path indexedLibrary(const zelt::test::TempDir& dir) {
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::LibrarySession::open(zelt::LibraryPaths(root))->writer().scan();
    return root;
}

// A database damaged where the open does not look, as the sample library's can be: 3,000 random
// bytes in its middle, which make SQLite's copy fail with "database or disk is full" on a disk
// with room to spare, or the journal of a Zelt killed in a write, its body damaged by a failing
// disk, which the run's open plays into the database, whose copy is then damaged. The scheduled
// backup, started as `env -i` starts it, is made of everything all the same, the database and
// its companions as they are; standard error says that the database is damaged, not that the
// disk is full, and the run ends with 3.
TEST(UnattendedBackupCommand, ADatabaseDamagedWhereTheOpenDoesNotLookIsBackedUpAsItIsAndTheRunEndsWith3) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& root)> damage;
        std::string note;
    };
    const std::vector<Case> cases{
        {"random bytes in its middle",
         [](const fs::path& root) { return zelt::test::damagedInItsMiddle(root).has_value(); },
         std::string(zelt::Backup::damagedDatabaseNote)},
        {"a damaged journal, played back",
         [](const fs::path& root) {
             zelt::test::leftByACrashWithADamagedJournal(root);
             return true;
         },
         journalDamage().backup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir dir;
        const fs::path root = dir / "Medical";
        if (!copyTheSampleLibrary(root)) GTEST_SKIP() << "built without the sample library";
        ASSERT_TRUE(c.damage(root)) << "no place in the sample library's database gives that damage";
        ZeltaraProcess run(root, dir / "home");
        run.bare = true;
        const fs::path backup = dir / "out/Zelt.zeltbackup";
        fs::create_directories(backup.parent_path());

        ASSERT_TRUE(run.start({"-backUpTo", qtext(backup)}));
        const std::string said = "The backup was made, but is incomplete. " + c.note;
        const std::vector<std::string> paths = madeIncomplete(run, backup, {said.c_str()});
        if (!fs::exists(backup)) continue;
        EXPECT_TRUE(lists(paths, "Zelt/Data/health.sqlite"));
        EXPECT_EQ(notHeldAsTheyAre(backup, root), std::vector<std::string>{});
    }
}

// A scheduled backup of a folder holding a file its user may not read (left there by "sudo")
// and a folder it may not list is made of the rest: the run names each left out and why on
// standard error, in words, and ends with 3 (made, but incomplete). The backup verifies, lists
// only what it holds, and joins the history counted as incomplete.
TEST(UnattendedBackupCommand, WhatCannotBeReadIsLeftOutNamedAndTheRunEndsWith3) {
    zelt::test::TempDir dir;
    BackupCommand run{indexedLibrary(dir), dir / "home"};
    zelt::test::put(run.root / "Labs/left by sudo.pdf", "%PDF-1.4 root's");
    zelt::test::put(run.root / "Private/diary.txt", "not listed");
    const zelt::test::ModeForScope file(run.root / "Labs/left by sudo.pdf", fs::perms::none);
    const zelt::test::ModeForScope folder(run.root / "Private", fs::perms::none);
    const fs::path backup = dir / "out/Zelt.zeltbackup";
    fs::create_directories(backup.parent_path());

    if (!run.start(backup)) GTEST_SKIP() << "no way to run the program without reading past modes";
    const std::vector<std::string> paths =
        madeIncomplete(run, backup,
                       {"The backup was made, but is incomplete. Left out, as Zelt could not read them:\n",
                        "\nLabs/left by sudo.pdf: permission denied\n",
                        "\nPrivate/: permission denied (nothing in it could be listed)\n"});
    for (const std::string& path : paths)
        EXPECT_TRUE(path != "Labs/left by sudo.pdf" && !path.starts_with("Private/")) << path;
    EXPECT_TRUE(lists(paths, "Labs/2026-10-01 Blood count.txt"));
    const auto history = BackupHistory::read(BackupHistory::fileOf(zelt::LibraryPaths(run.root)));
    ASSERT_TRUE(history && history->size() == 1u);
    EXPECT_EQ(history->front().leftOut, std::optional<std::int64_t>(2));
}

// A backup of a library this user may not write stages a copy of its database in the temporary
// folder. A run stopped while it writes (SIGTERM from a shutdown, `timeout` or a stopped timer;
// SIGINT from Ctrl+C) removes that copy and its partial file, writes no backup and ends with
// 1; a killed run cannot, and the next backup removes what it left.
TEST(UnattendedBackupCommand, AStoppedRunLeavesNoCopyOfTheDatabaseAndAKilledOnesGoesAtTheNextRun) {
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        zelt::test::TempDir dir;
        BackupCommand run{indexedLibrary(dir), dir / "home"};
        const zelt::test::ModeForScope readOnly(zelt::LibraryPaths(run.root).dataDir(),
                                                fs::perms::owner_read | fs::perms::owner_exec);
        const fs::path out = dir / "out";
        fs::create_directories(out);
        if (!run.start(out / "Zelt.zeltbackup")) GTEST_SKIP() << "no way to run the program without reading past modes";

        // Held still once its copy of the database is staged and its file begun, while it writes
        // the backup (the program's own copy, some hundred megabytes, comes before the database).
        ASSERT_TRUE(zelt::test::waitUntil(
            [&] {
                return (!backupStagingIn(run.temporary()).empty() && !backupStagingIn(out).empty()) ||
                       run.program.state() == QProcess::NotRunning;
            },
            runPatience));
        // A run that has ended has no pid (0), and kill(0, …) would reach every process of the
        // test's group.
        ASSERT_EQ(run.program.state(), QProcess::Running) << "the run ended before it could be stopped\n" << run.errors();
        const pid_t pid = run.pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGSTOP), 0) << run.errors();
        ASSERT_EQ(backupStagingIn(run.temporary()).size(), 1u) << "the run ended before it could be stopped";
        ASSERT_EQ(backupStagingIn(out).size(), 1u) << "the run ended before it could be stopped";
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        const int status = run.finish();
        const std::string errors = run.errors();
        EXPECT_FALSE(fs::exists(out / "Zelt.zeltbackup"));
        if (signal != SIGKILL) {
            EXPECT_EQ(status, 1) << errors;
            const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
            EXPECT_NE(errors.find("Backup failed: stopped by " + name + "; no backup file was written."),
                      std::string::npos)
                << errors;
            EXPECT_TRUE(backupStagingIn(run.temporary()).empty()) << "the copy of the database was left behind";
            EXPECT_TRUE(backupStagingIn(out).empty()) << "the partial backup file was left behind";
            continue;
        }
        EXPECT_EQ(status, -1);
        ASSERT_EQ(backupStagingIn(run.temporary()).size(), 1u) << "a kill leaves the copy; the next run removes it";

        BackupCommand next{run.root, run.home};
        ASSERT_TRUE(next.start(out / "Zelt.zeltbackup"));
        EXPECT_EQ(next.finish(), 0) << next.errors();
        EXPECT_TRUE(fs::exists(out / "Zelt.zeltbackup"));
        EXPECT_TRUE(backupStagingIn(next.temporary()).empty())
            << "the killed run's copy of the database is still there";
        EXPECT_TRUE(backupStagingIn(out).empty());
    }
}

// A file whose read fails in its second megabyte (EIO, as a failing disk or a network share
// gives it) no longer stops the scheduled backup in the C++ library's words: it is left out and
// named with its reason in words, the run ends with 3, and the backup verifies and lists only
// what it holds.
TEST(UnattendedBackupCommand, AFileTheDiskCannotReadIsLeftOutNamedAndTheRunEndsWith3) {
    if (!zelt::test::readFailuresAvailable()) GTEST_SKIP() << "no seccomp here to make a read fail";
    // Its first megabyte is read, then the read of the rest fails: a length no other read asks.
    constexpr std::size_t failingRest = 777'777;
    zelt::test::TempDir dir;
    BackupCommand run{indexedLibrary(dir), dir / "home"};
    zelt::test::put(run.root / "Failing/readeio.pdf", std::string((std::size_t{1} << 20) + failingRest, 'p'));
    run.program.setChildProcessModifier([] { zelt::test::failReadsOfLength(failingRest); });
    const fs::path backup = dir / "out/Zelt.zeltbackup";
    fs::create_directories(backup.parent_path());

    if (!run.start(backup)) GTEST_SKIP() << "no way to run the program without reading past modes";
    const std::vector<std::string> paths =
        madeIncomplete(run, backup,
                       {"The backup was made, but is incomplete. Left out, as Zelt could not read it:\n",
                        "\nFailing/readeio.pdf: the disk reported a read error\n"});
    EXPECT_FALSE(lists(paths, "Failing/readeio.pdf"));
    EXPECT_TRUE(lists(paths, "Labs/2026-10-01 Blood count.txt"));
    EXPECT_TRUE(lists(paths, "Zelt/Data/health.sqlite"));
}

// A library whose database is damaged (random bytes in its place) is backed up as it is: the
// database file byte for byte with its journal, write-ahead log and shared-memory file, which the
// run leaves where they are, named as damaged on standard error and in the read-me, and the run
// ends with 3. Restored, the same damaged file is back, its companions beside it.
TEST(UnattendedBackupCommand, ALibraryWhoseDatabaseIsDamagedIsBackedUpAsItIsAndTheRunEndsWith3) {
    zelt::test::TempDir dir;
    BackupCommand run{indexedLibrary(dir), dir / "home"};
    std::string damaged(20'000, '\0');
    std::uint32_t seed = 86;
    for (char& byte : damaged) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    const fs::path database = zelt::LibraryPaths(run.root).databasePath();
    zelt::writeFileAtomically(database, damaged);
    const std::vector<std::string> companions{"-journal", "-wal", "-shm"};
    for (const std::string& suffix : companions) zelt::writeFileAtomically(database.string() + suffix, "its " + suffix);
    const fs::path backup = dir / "out/Zelt.zeltbackup";
    fs::create_directories(backup.parent_path());

    if (!run.start(backup)) GTEST_SKIP() << "no way to run the program without reading past modes";
    const std::string said = "The backup was made, but is incomplete. " + std::string(zelt::Backup::damagedDatabaseNote);
    const std::vector<std::string> paths = madeIncomplete(run, backup, {said.c_str()});
    EXPECT_TRUE(lists(paths, "Labs/2026-10-01 Blood count.txt"));
    EXPECT_EQ(zelt::readFile(database), damaged);
    for (const std::string& suffix : companions) {
        EXPECT_EQ(zelt::readFile(database.string() + suffix), "its " + suffix);
        EXPECT_TRUE(lists(paths, "Zelt/Data/health.sqlite" + suffix)) << suffix;
    }
    const std::optional<std::string> readme = zelt::Backup::withMounted(
        backup, std::nullopt, [](const fs::path& root) { return zelt::readFile(root / "README.txt"); });
    EXPECT_NE(readme.value_or("").find(zelt::Backup::damagedDatabaseNote), std::string::npos) << readme.value_or("");

    const fs::path restored = dir / "Restored";
    zelt::Backup::restore(backup, std::nullopt, zelt::Backup::NewFolder{restored}, {});
    const zelt::LibraryPaths restoredPaths(restored);
    EXPECT_EQ(zelt::readFile(restoredPaths.databasePath()), damaged);
    for (const std::string& suffix : companions)
        EXPECT_EQ(zelt::readFile(restoredPaths.databasePath().string() + suffix), "its " + suffix);
}

}  // namespace
}  // namespace zeltara::test

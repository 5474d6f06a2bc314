#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/LockedTemporary.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process, which it ends with SIGKILL the way a crash or a power cut
// would; true when the child was killed so.
bool killedWhile(const std::function<void()>& body) { return test::signalEndingChild(body) == SIGKILL; }

void killNow() { ::kill(::getpid(), SIGKILL); }

Progress killAt(const std::string& line) {
    return [line](const ProgressStep& step) {
        if (step.text.starts_with(line)) killNow();
    };
}

// Names in `folder` that begin with `prefix`.
std::vector<std::string> namesIn(const fs::path& folder, std::string_view prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool holdsDatabaseInClear(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() &&
            readFile(entry.path()).value_or("").starts_with(std::string("SQLite format 3\0", 16)))
            return true;
    return false;
}

}  // namespace

// A backup killed while it writes leaves its partial (encrypted) file beside the destination
// and its database snapshot in a private folder inside the library's data folder, never the
// database in clear beside the backup. The next start and the next backup remove them; what a
// running backup holds and the user's own files stay.
TEST(BackupLeftovers, AKilledBackupLeavesNoDatabaseInClearAndIsClearedNextTime) {
    test::TestLibrary t;
    t.file("Photos/scan.jpg", test::randomBytes(24u << 20, 7));
    t.add(test::makeRecord("a100000000000000", "Photos/scan.jpg"), test::makeExtraction("Scan"));
    const LibraryPaths& paths = t.library().paths();
    test::TempDir out;
    const fs::path destination = out / "b.zeltbackup";

    ASSERT_TRUE(killedWhile([&] {
        Library library(paths, false);
        // Killed as soon as the backup file is being written.
        std::thread([&] {
            for (;;) {
                if (!namesIn(out.path(), ".zelt-backup-").empty()) killNow();
                std::this_thread::yield();
            }
        }).detach();
        Backup::create(library, destination, {true, true, "secret"}, {});
    }));
    const std::vector<std::string> partial = namesIn(out.path(), ".zelt-backup-");
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(out / partial[0]));
    EXPECT_FALSE(holdsDatabaseInClear(out.path()));
    const std::vector<std::string> staged = namesIn(paths.dataDir(), ".zelt-backup-");
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_EQ(fs::status(paths.dataDir() / staged[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(holdsDatabaseInClear(paths.dataDir() / staged[0]));

    // A second instance's backup under way, and the user's own files.
    const LockedTemporary livePartial(out.path(), BackupImage::partialPrefix, LockedTemporary::Kind::file);
    const LockedTemporary liveStaging(paths.dataDir(), BackupImage::partialPrefix, LockedTemporary::Kind::folder);
    test::put(liveStaging.path() / "health.sqlite", "being written");
    for (const char* name : {".zelt-backup-notes.txt", "zelt-backup-abcdef", ".zelt-backup-ab"})
        test::put(out / name, "mine");

    Backup::removeLeftovers(paths);
    EXPECT_EQ(namesIn(paths.dataDir(), ".zelt-backup-"),
              std::vector<std::string>{liveStaging.path().filename().string()});

    Backup::create(t.library(), destination, {}, {});
    EXPECT_TRUE(fs::is_regular_file(destination));
    std::vector<std::string> kept = {".zelt-backup-ab", ".zelt-backup-notes.txt",
                                     livePartial.path().filename().string()};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(out.path(), ".zelt-backup-"), kept);
    EXPECT_TRUE(fs::exists(out / "zelt-backup-abcdef"));
    EXPECT_EQ(readFile(liveStaging.path() / "health.sqlite"), "being written");
}

// A restore or merge killed partway leaves the backup it extracted, decrypted, in a private
// folder: the new folder's own, or the library's data folder for a merge (no longer the
// Medical folder itself). The scan never takes such a folder for documents; the next start
// or restore removes it, but not one that a running restore holds.
TEST(BackupLeftovers, AKilledRestoreOrMergeIsClearedAtTheNextStartOrRestore) {
    test::TestLibrary source;
    source.file("Labs/a.pdf", "%PDF a");
    source.file("Labs/b.pdf", "%PDF b");
    test::TempDir out;
    const fs::path file = out / "b.zeltbackup";
    const Backup::Manifest manifest = Backup::create(source.library(), file, {true, true, "secret"}, {}).manifest;

    test::TestLibrary target;
    const LibraryPaths& paths = target.library().paths();
    ASSERT_TRUE(killedWhile([&] {
        Library library(paths, false);
        Backup::restore(file, "secret", Backup::MergeInto{&library}, killAt("Restoring missing files 0/"));
    }));
    const std::vector<std::string> extracted = namesIn(paths.dataDir(), ".zelt-restore-");
    ASSERT_EQ(extracted.size(), 1u);
    EXPECT_EQ(readFile(paths.dataDir() / extracted[0] / "Medical/Labs/a.pdf"), "%PDF a");
    EXPECT_TRUE(namesIn(paths.root(), ".zelt-restore-").empty());
    // Where merges extracted before, with a document that must not become the user's.
    test::put(paths.root() / ".zelt-restore-Ab12Cd/Medical/Labs/c.pdf", "%PDF c");
    target.library().scan();
    EXPECT_TRUE(target.library().allRecordIDs().empty());

    // A running restore's folder, and a link of such a name to the user's own folder.
    const LockedTemporary live(paths.dataDir(), Backup::restorePrefix, LockedTemporary::Kind::folder);
    test::put(out / "Mine/keep.pdf", "%PDF mine");
    fs::create_directory_symlink(out / "Mine", paths.root() / ".zelt-restore-Lnk123");
    Backup::removeLeftovers(paths);
    EXPECT_EQ(namesIn(paths.dataDir(), ".zelt-restore-"), std::vector<std::string>{live.path().filename().string()});
    EXPECT_EQ(namesIn(paths.root(), ".zelt-restore-"), std::vector<std::string>{".zelt-restore-Lnk123"});
    EXPECT_EQ(readFile(out / "Mine/keep.pdf"), "%PDF mine");

    const fs::path folder = out / "Restored";
    ASSERT_TRUE(
        killedWhile([&] { Backup::restore(file, "secret", Backup::NewFolder{folder}, killAt("Restoring 0/")); }));
    EXPECT_EQ(namesIn(folder, ".zelt-restore-").size(), 1u);
    const Backup::Report report = Backup::restore(file, "secret", Backup::NewFolder{folder}, {});
    EXPECT_EQ(report.restored, static_cast<std::int64_t>(manifest.files.size()));
    EXPECT_TRUE(namesIn(folder, ".zelt-restore-").empty());
}

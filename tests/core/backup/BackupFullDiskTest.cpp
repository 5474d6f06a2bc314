#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/StrictPermissions.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

bool writeTo(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A mount namespace of the child's own: plainly when privileged, else inside a user namespace
// in which the child is root.
bool privateMounts() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        writeTo("/proc/self/setgroups", "deny");
        if (!writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// What `body` returns (or the message of what it throws) in a forked child; nothing when the child
// said nothing.
std::optional<std::string> saidByChild(const std::function<std::string()>& body) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& error) {
            text = error.what();
        }
        (void)!::write(pipe[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (text.empty()) return std::nullopt;
    return text;
}

// Runs `body` in a child process that sees a small file system (tmpfs with `options`, such as
// "size=4194304") mounted on `folder`, after `before` ran there without it, and returns what
// `body` returned; nothing when this system lets no test mount one.
std::optional<std::string> onSmallDisk(const fs::path& folder, const std::string& options,
                                       const std::function<std::string()>& body,
                                       const std::function<void()>& before = {}) {
    const std::optional<std::string> said = saidByChild([&]() -> std::string {
        if (before) before();
        if (!privateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return "\x01";  // could not mount
        return body();
    });
    if (said == "\x01") return std::nullopt;
    return said;
}

}  // namespace

// Writing onto a full disk says that the disk is full, not that a file could not be copied
// (which reads as a failing drive). The backup's files (8 MB) do not fit on the 4 MB disk, so
// a restore extracts them beside the backup and copies them over, as on a real full drive.
TEST(BackupFullDisk, AFullDiskIsToldAsSuch) {
    test::TestLibrary t;
    for (std::uint32_t i = 0; i < 4; ++i)
        t.file("Photos/" + std::to_string(i) + ".jpg", test::randomBytes(2u << 20, i));
    test::TempDir dir;
    const fs::path file = dir / "b.zeltbackup";
    Backup::create(t.library(), file, {}, {});
    const fs::path small = dir / "small";
    fs::create_directory(small);
    const std::string fourMegabytes = "size=" + std::to_string(4u << 20);

    const std::pair<const char*, std::function<void()>> operations[] = {
        {"restore into a new folder",
         [&] { Backup::restore(file, std::nullopt, Backup::NewFolder{small / "Restored"}, {}); }},
        {"merge",
         [&] {
             Library library(LibraryPaths(small / "Medical"), false);
             Backup::restore(file, std::nullopt, Backup::MergeInto{&library}, {});
         }},
        {"back up",
         [&] {
             Library library(t.library().paths(), false);
             Backup::create(library, small / "b.zeltbackup", {}, {});
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const std::optional<std::string> said = onSmallDisk(small, fourMegabytes, [&]() -> std::string {
            try {
                operation();
            } catch (const Backup::BackupError& error) {
                return error.kind() == Backup::BackupError::Kind::diskFull ? error.what()
                                                                           : std::string("other: ") + error.what();
            }
            return "no failure";
        });
        if (!said) GTEST_SKIP() << "no file system of a given size can be mounted here";
        EXPECT_TRUE(said->starts_with("The disk is full: there is no room left in “" + small.string())) << *said;
        EXPECT_TRUE(said->ends_with("”. Free some space, then try again.")) << *said;
    }
}

// The database snapshot is staged in the library's data folder. A full disk there fails the
// backup and says so; the database in clear is moved to the temporary folder (another drive,
// maybe) only for a data folder that may take nothing at all, as on a read-only drive.
TEST(BackupFullDisk, OnlyADataFolderThatTakesNothingHasTheSnapshotStagedElsewhere) {
    test::TestLibrary t;
    t.file("Labs/a.pdf", "%PDF a");
    const fs::path dataDir = t.library().paths().dataDir();
    const struct {
        const char* name;
        std::string options;
        std::string said;
    } cases[] = {
        {"a full disk", "nr_inodes=1",
         "The disk is full: there is no room left in “" + dataDir.string() + "”. Free some space, then try again."},
        {"a read-only drive", "ro", "written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir out;
        std::optional<Library> library;
        // The library is open before its data folder is covered.
        const std::optional<std::string> said = onSmallDisk(
            dataDir, c.options,
            [&]() -> std::string {
                try {
                    Backup::create(*library, out / "b.zeltbackup", {}, {});
                } catch (const std::exception& error) {
                    return error.what();
                }
                return "written";
            },
            [&] { library.emplace(t.library().paths(), false); });
        if (!said) GTEST_SKIP() << "no file system of a given size can be mounted here";
        EXPECT_EQ(*said, c.said);
        EXPECT_EQ(fs::exists(out / "b.zeltbackup"), c.said == "written");
    }
}

namespace {

// Makes the database a megabyte larger.
void aMegabyteOfData(Database& db) {
    db.execute("CREATE TABLE filler (b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 256) "
               "INSERT INTO filler SELECT randomblob(4000) FROM n;");
}

}  // namespace

// SQLite says "database or disk is full" for some damage as well; a disk that really has no
// room for the database's copy is still told as a full disk, and no backup is made: where the
// copy is staged in the library's data folder, and in the temporary folder for a library this
// user may not write, which is then named as such, not taken for the library's drive. Nothing
// staged stays behind. The same for the copy that "Add what's missing" keeps of the database
// before it changes it.
TEST(BackupFullDisk, NoRoomForTheDatabasesCopyIsToldAsAFullDisk) {
    test::TempDir dir;
    const fs::path small = dir / "small";
    fs::create_directory(small);
    const fs::path out = dir / "out";
    fs::create_directory(out);
    // The library on a disk of 2 MB, its database taking most of it.
    const std::optional<std::string> inTheDataFolder = onSmallDisk(small, "size=" + std::to_string(2u << 20), [&]() -> std::string {
        const LibraryPaths paths(small / "Medical");
        Library library(paths, false);
        aMegabyteOfData(library.db());
        try {
            Backup::create(library, out / "b.zeltbackup", {}, {});
        } catch (const std::exception& error) {
            std::string said = error.what();
            for (const auto& entry : fs::directory_iterator(paths.dataDir()))
                if (entry.path().filename().string().starts_with(".zelt-backup-")) said += " (staging left behind)";
            return said;
        }
        return "written";
    });
    if (!inTheDataFolder) GTEST_SKIP() << "no file system of a given size can be mounted here";
    EXPECT_EQ(*inTheDataFolder, "The disk is full: there is no room left in “" +
                                    LibraryPaths(small / "Medical").dataDir().string() +
                                    "”. Free some space, then try again.");
    EXPECT_FALSE(fs::exists(out / "b.zeltbackup"));

    // A library on a drive of its own, which this user may only read; a temporary folder of 512 KB.
    test::TestLibrary t;
    t.file("Labs/a.pdf", "%PDF a");
    aMegabyteOfData(t.db());
    const test::ModeForScope readOnly(t.library().paths().dataDir(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::optional<std::string> inTheTemporaryFolder = onSmallDisk(small, "size=" + std::to_string(512u << 10), [&]() -> std::string {
        const test::StrictPermissions strict;  // the child has one thread
        if (!test::modesKeepOut(out)) return "this test's user may write whatever the modes say";
        ::setenv("TMPDIR", small.c_str(), 1);
        std::string said = "written";
        try {
            Library library(t.library().paths(), true);
            Backup::create(library, out / "b.zeltbackup", {}, {});
        } catch (const std::exception& error) {
            said = error.what();
        }
        if (!fs::is_empty(small)) said += " (the database's copy was left behind)";
        return said;
    });
    ASSERT_TRUE(inTheTemporaryFolder);
    if (*inTheTemporaryFolder == "this test's user may write whatever the modes say") GTEST_SKIP() << *inTheTemporaryFolder;
    EXPECT_EQ(*inTheTemporaryFolder, "The disk is full: there is no room left in the temporary folder “" +
                                         small.string() +
                                         "” for the copy of the library's database. Free some space, then try again.");
    EXPECT_FALSE(fs::exists(out / "b.zeltbackup"));

    // A merge into a library on a disk of 2 MB, its database taking most of it.
    test::TestLibrary other;
    other.file("Labs/b.pdf", "%PDF b");
    Backup::create(other.library(), out / "other.zeltbackup", {}, {});
    const std::optional<std::string> merged =
        onSmallDisk(small, "size=" + std::to_string(2u << 20), [&]() -> std::string {
            const LibraryPaths paths(small / "Medical");
            Library library(paths, false);
            aMegabyteOfData(library.db());
            std::string said = "merged";
            try {
                Backup::restore(out / "other.zeltbackup", std::nullopt, Backup::MergeInto{&library}, {});
            } catch (const std::exception& error) {
                said = error.what();
            }
            for (const auto& entry : fs::directory_iterator(paths.dataDir()))
                if (entry.path().filename().string().find("pre-restore") != std::string::npos)
                    said += " (copy left behind)";
            return said;
        });
    ASSERT_TRUE(merged);
    EXPECT_EQ(*merged, "The disk is full: there is no room left in “" +
                           LibraryPaths(small / "Medical").dataDir().string() + "”. Free some space, then try again.");
}

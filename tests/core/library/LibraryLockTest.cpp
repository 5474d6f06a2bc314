#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

// A run finds the library alone only while no other holder has it open: a Zelt's session (the
// application's or an unattended run's, in this process or another) keeps it from that for as
// long as it lives. The hold goes with its process, so a Zelt that was killed blocks nobody.
TEST(LibraryLock, ARunFindsTheLibraryAloneOnlyWhileNoOtherHasItOpen) {
    struct Case {
        const char* name;
        // Opens the library as another holder would and returns what keeps it open.
        std::function<std::shared_ptr<void>(const LibraryPaths&)> other;
        bool alone;
    };
    const std::vector<Case> cases{
        {"nobody", [](const LibraryPaths&) { return nullptr; }, true},
        {"the application's session", [](const LibraryPaths& paths) { return LibrarySession::open(paths); }, false},
        {"an unattended run that reads",
         [](const LibraryPaths& paths) { return LibrarySession::openToRead(paths, LibraryLock::open(paths)); }, false},
        {"a Zelt killed while it had the library alone",
         [](const LibraryPaths& paths) {
             const int signal = test::signalEndingChild([&] {
                 std::optional<LibraryLock> lock = LibraryLock::open(paths);
                 if (lock && lock->tryAlone()) std::raise(SIGKILL);
             });
             EXPECT_EQ(signal, SIGKILL) << "the child never held the library alone";
             return nullptr;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::put(dir / "a.txt", "alpha");
        const LibraryPaths paths(dir.path());
        LibrarySession::open(paths).reset();  // a library Zelt has indexed
        std::shared_ptr<void> other = c.other(paths);
        std::optional<LibraryLock> lock = LibraryLock::open(paths);
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock->tryAlone(), c.alone);
        if (c.alone) continue;
        other.reset();
        EXPECT_TRUE(lock->tryAlone()) << "the other's hold outlived it";
    }
}

// Runs `body` in a child process of another account where this one is the superuser (whom no
// permission stops), else of this one; gives what it returned, or -1 when it could not run
// there (the test's folder is out of that account's reach).
int inAChildWithoutPrivileges(const std::filesystem::path& reachable, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0))
            ::_exit(255);
        struct stat status {};
        if (::stat(reachable.c_str(), &status) != 0) ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// What stands at the lock file's name, and who may write the data folder, decide what a run
// may do: a lock only in a plain file, never a data folder made by the lock (whoever opens
// the library for writing makes it), the data folder's own permission for whether the library
// may be written, and a hold alone only through a file opened for writing.
TEST(LibraryLock, WhatStandsAtItsNameAndWhoMayWriteTheFolderDecideWhatARunMayDo) {
    namespace fs = std::filesystem;
    // Whether there is a lock, whether it says the library may be written, whether it can be
    // held alone.
    using Outcome = std::tuple<bool, bool, bool>;
    struct Case {
        const char* name;
        std::function<void(const LibraryPaths&)> arrange;
        Outcome outcome;
        bool withoutPrivileges = false;  // tried by a run that no permission lets pass
    };
    const auto indexed = [](const LibraryPaths& paths) { LibrarySession::open(paths).reset(); };
    const auto lockFile = [](const LibraryPaths& paths) {
        return paths.dataDir() / std::string(LibraryLock::fileName);
    };
    const auto replaced = [&](std::function<void(const fs::path&)> put) {
        return [&, put](const LibraryPaths& paths) {
            indexed(paths);
            fs::remove(lockFile(paths));
            put(lockFile(paths));
        };
    };
    constexpr fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    constexpr fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    constexpr fs::perms searchable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const std::vector<Case> cases{
        {"a library Zelt has opened", indexed, {true, true, true}},
        {"a folder Zelt never opened", [](const LibraryPaths&) {}, {false, false, false}},
        {"a folder at its name",
         replaced([](const fs::path& file) { fs::create_directory(file); }),
         {false, false, false}},
        {"a pipe at its name",
         replaced([](const fs::path& file) { ::mkfifo(file.c_str(), 0644); }),
         {false, false, false}},
        {"a link at its name",
         replaced([](const fs::path& file) { fs::create_symlink(file.parent_path() / "health.sqlite", file); }),
         {false, false, false}},
        {"a lock file the run may not write, in a folder it may",
         [&](const LibraryPaths& paths) {
             indexed(paths);
             fs::permissions(paths.dataDir(), fs::perms::all);
             fs::permissions(lockFile(paths), readable);
         },
         {true, true, false},
         true},
        {"a lock file the run may write, in a folder it may not",
         [&](const LibraryPaths& paths) {
             indexed(paths);
             fs::permissions(lockFile(paths), readable | writable);
             fs::permissions(paths.dataDir(), readable | searchable);
         },
         {true, false, false},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::permissions(dir.path(), fs::perms::owner_all | readable | searchable);
        test::put(dir / "a.txt", "alpha");
        const LibraryPaths paths(dir.path());
        c.arrange(paths);
        const bool opened = fs::exists(paths.dataDir());
        const auto tried = [&] {
            std::optional<LibraryLock> lock = LibraryLock::open(paths);
            return int(lock.has_value()) | int(lock && lock->writable()) << 1 | int(lock && lock->tryAlone()) << 2;
        };
        const int found = c.withoutPrivileges ? inAChildWithoutPrivileges(paths.dataDir(), tried) : tried();
        if (found < 0) GTEST_SKIP() << "no account without privileges reaches the test's folder";
        EXPECT_EQ(Outcome((found & 1) != 0, (found & 2) != 0, (found & 4) != 0), c.outcome);
        EXPECT_EQ(fs::exists(paths.dataDir()), opened) << "the lock made the data folder";
    }
}

}  // namespace
}  // namespace zelt

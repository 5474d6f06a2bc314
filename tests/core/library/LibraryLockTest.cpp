#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace zelt

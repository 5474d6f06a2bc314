// The application's open of a library while an unattended run, which found it alone, brings it
// up to date on another thread; run under ThreadSanitizer by scripts/test-tsan.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using namespace std::chrono_literals;

// Whether the kernel lists a request for the lock on `file` that waits for its holder.
bool someoneWaitsFor(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    const std::string inode = ":" + std::to_string(status.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
    }
    return false;
}

// An open waits while a run that found the library alone migrates it, and then finds it up to
// date: the two never write the library at once.
TEST(LibraryLockConcurrency, AnOpenWaitsWhileARunThatFoundTheLibraryAloneBringsItUpToDate) {
    test::TempDir dir;
    test::put(dir / "a.txt", "alpha");
    const LibraryPaths paths(dir.path());
    {
        Library writer(paths, false);
        writer.scan();
        writer.db().execute("PRAGMA user_version = " + std::to_string(Schema::version - 1) + ";");
    }
    std::optional<LibraryLock> run = LibraryLock::open(paths);
    ASSERT_TRUE(run && run->tryAlone());

    std::atomic<bool> opened{false};
    auto application = std::async(std::launch::async, [&] {
        std::shared_ptr<LibrarySession> session = LibrarySession::open(paths);
        opened = true;
        return session->reader().db().scalar("PRAGMA user_version", {});
    });
    bool waiting = false;
    for (const auto until = std::chrono::steady_clock::now() + test::patience;
         !waiting && !opened && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(1ms)) {
        waiting = someoneWaitsFor(paths.dataDir() / std::string(LibraryLock::fileName));
    }
    EXPECT_TRUE(waiting) << "the open went ahead beside the run that had the library alone";
    EXPECT_FALSE(opened);

    std::shared_ptr<LibrarySession> reading = LibrarySession::openToRead(paths, std::move(run));
    EXPECT_TRUE(reading->readOnly());
    EXPECT_EQ(reading->reader().db().scalar("PRAGMA user_version", {}), Schema::version);
    ASSERT_EQ(application.wait_for(test::patience), std::future_status::ready);
    EXPECT_EQ(application.get(), Schema::version);
}

}  // namespace
}  // namespace zelt

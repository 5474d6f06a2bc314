// The library's lock between holders on several threads (each open file is a holder of its
// own, as another process's would be): the application's open while a run that found the
// library alone brings it up to date, a Stop of that wait, a hold going from alone to shared;
// run under ThreadSanitizer by scripts/test-tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view waitingLine = "Waiting while another Zelt brings the library up to date";

// Whether the core's log says that an open waits for the library's lock.
bool saysItWaits(const test::LogCapture& log) {
    for (const std::string& line : log.lines())
        if (line == waitingLine) return true;
    return false;
}

// Until `done` holds or the test's patience runs out; whether it held.
bool becomesTrue(const std::function<bool()>& done) {
    for (const auto until = std::chrono::steady_clock::now() + test::patience; !done();
         std::this_thread::sleep_for(1ms)) {
        if (std::chrono::steady_clock::now() >= until) return false;
    }
    return true;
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

    test::LogCapture log;
    std::atomic<bool> opened{false};
    auto application = std::async(std::launch::async, [&] {
        std::shared_ptr<LibrarySession> session = LibrarySession::open(paths);
        opened = true;
        return session->reader().db().scalar("PRAGMA user_version", {});
    });
    EXPECT_TRUE(becomesTrue([&] { return saysItWaits(log) || opened; }));
    EXPECT_FALSE(opened) << "the open went ahead beside the run that had the library alone";

    std::shared_ptr<LibrarySession> reading = LibrarySession::openToRead(paths, std::move(run));
    EXPECT_TRUE(reading->readOnly());
    EXPECT_EQ(reading->reader().db().scalar("PRAGMA user_version", {}), Schema::version);
    ASSERT_EQ(application.wait_for(test::patience), std::future_status::ready);
    EXPECT_EQ(application.get(), Schema::version);
}

// A Stop ends an open that waits for a run that has the library alone, as a cancellation:
// quitting is never held up by another Zelt.
TEST(LibraryLockConcurrency, AStopEndsAnOpenThatWaitsForTheLibrary) {
    test::TempDir dir;
    const LibraryPaths paths(dir.path());
    LibrarySession::open(paths).reset();
    test::LogCapture log;
    std::stop_source stop;
    // Declared first, so that a failure lets go of the run's hold before the open is waited for.
    std::future<std::shared_ptr<LibrarySession>> application;
    std::optional<LibraryLock> run = LibraryLock::open(paths);
    ASSERT_TRUE(run && run->tryAlone());

    application = std::async(std::launch::async, [&] { return LibrarySession::open(paths, stop.get_token()); });
    ASSERT_TRUE(becomesTrue([&] { return saysItWaits(log); }));
    stop.request_stop();
    ASSERT_EQ(application.wait_for(test::patience), std::future_status::ready) << "the open never saw its Stop";
    EXPECT_THROW(application.get(), Cancelled);
    EXPECT_TRUE(run->heldAlone());
}

// A holder's hold never lapses, neither as it goes from alone to shared nor when it tries to
// hold the library alone beside another Zelt and cannot: a run that tries to hold it alone
// meanwhile never finds it so, however often the holder tries while other Zelts come and go.
TEST(LibraryLockConcurrency, ARunNeverFindsTheLibraryAloneWhileItsHolderGoesBackAndForth) {
    test::TempDir dir;
    const LibraryPaths paths(dir.path());
    LibrarySession::open(paths).reset();
    std::optional<LibraryLock> holder = LibraryLock::open(paths);
    ASSERT_TRUE(holder && holder->tryAlone());

    constexpr int changes = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> tries{0};
    std::atomic<int> foundAlone{0};
    // Each from an open file of its own, let go of at once, as another process's would be.
    std::thread run([&] {
        while (!done) {
            std::optional<LibraryLock> lock = LibraryLock::open(paths);
            if (lock && lock->tryAlone()) ++foundAlone;
            ++tries;
        }
    });
    std::thread others([&] {
        while (!done)
            if (std::optional<LibraryLock> lock = LibraryLock::open(paths)) lock->share();
    });
    for (int i = 0; i < changes; ++i) {
        holder->tryAlone();
        holder->share();
    }
    done = true;
    run.join();
    others.join();
    EXPECT_EQ(foundAlone, 0) << "in " << tries << " tries";
}

}  // namespace
}  // namespace zelt

// The screens' pool of read-only libraries, leased from several threads at once; run under
// ThreadSanitizer by scripts/test-tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/library/ReaderPool.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using namespace std::chrono_literals;

// A safeguard only: the tests wait for conditions, this keeps a fault from hanging the run.
using test::patience;

const char* const endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n";

struct OpenFolder {
    test::TempDir dir;
    std::shared_ptr<LibrarySession> session;
    OpenFolder() {
        test::put(dir / "a.txt", "alpha");
        test::put(dir / "b.txt", "beta");
        session = LibrarySession::open(LibraryPaths(dir.path()));
        session->writer().scan();
    }
};

TEST(ReaderPoolConcurrency, ASlowReadOnOneLeaseDoesNotHoldUpAnother) {
    OpenFolder folder;
    ReaderPool& pool = folder.session->readers();
    EXPECT_EQ(pool.opened(), 0u);  // nothing is opened before a screen reads

    // One reader stays inside its statement (its row handler waits) until released.
    std::promise<void> inside;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread slow([&] {
        ReaderPool::Lease lease = pool.lease();
        lease.db().each("SELECT id FROM documents", {}, [&](const std::vector<std::string>&, const Row&) {
            inside.set_value();
            released.wait();
            return false;
        });
    });
    ASSERT_EQ(inside.get_future().wait_for(patience), std::future_status::ready);

    // Another reader reads meanwhile, on a connection of its own.
    auto other = std::async(std::launch::async, [&] {
        ReaderPool::Lease lease = pool.lease();
        EXPECT_THROW(lease.db().run("DELETE FROM documents", {}), DatabaseError);  // read-only
        return lease.db().scalar("SELECT COUNT(*) FROM documents", {});
    });
    ASSERT_EQ(other.wait_for(patience), std::future_status::ready);
    EXPECT_EQ(other.get(), 2);
    EXPECT_EQ(pool.opened(), 2u);

    release.set_value();
    slow.join();
    // Both went back and are lent again rather than opened anew.
    { ReaderPool::Lease again = pool.lease(); }
    EXPECT_EQ(pool.opened(), 2u);
}

TEST(ReaderPoolConcurrency, AStopEndsTheRunningReadAsInterruptedAndTheLibraryComesBackClean) {
    OpenFolder folder;
    ReaderPool& pool = folder.session->readers();
    std::stop_source stop;
    std::atomic<bool> started{false};
    std::optional<DatabaseError> failure;
    std::thread reading([&] {
        ReaderPool::Lease lease = pool.lease(stop.get_token());
        started = true;
        try {
            lease.db().query(endless, {});
        } catch (const DatabaseError& error) {
            failure = error;
        }
    });
    while (!started) std::this_thread::yield();
    stop.request_stop();
    reading.join();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->interrupted());

    // The same library, lent again, reads to the end.
    ReaderPool::Lease next = pool.lease();
    EXPECT_EQ(pool.opened(), 1u);
    EXPECT_FALSE(next.db().isInterrupted());
    EXPECT_EQ(next.db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
}

TEST(ReaderPoolConcurrency, AFullPoolMakesReadersWaitUntilOneComesBackOrTheyStop) {
    OpenFolder folder;
    std::atomic<int> opened{0};
    const LibraryPaths paths(folder.dir.path());
    auto pool = ReaderPool::over(
        [&] {
            ++opened;
            return ReaderPool::openReader(paths);
        },
        1);
    std::optional<ReaderPool::Lease> held(pool->lease());

    // A reader that waits for the one library gives up when its Stop is requested.
    std::stop_source stop;
    auto givingUp = std::async(std::launch::async, [&] {
        try {
            ReaderPool::Lease lease = pool->lease(stop.get_token());
            return false;
        } catch (const Cancelled&) {
            return true;
        }
    });
    EXPECT_EQ(givingUp.wait_for(50ms), std::future_status::timeout);  // still waiting
    stop.request_stop();
    ASSERT_EQ(givingUp.wait_for(patience), std::future_status::ready);
    EXPECT_TRUE(givingUp.get());

    // Another one gets it as soon as it comes back.
    auto waiting =
        std::async(std::launch::async, [&] { return pool->lease().db().scalar("SELECT COUNT(*) FROM documents", {}); });
    held.reset();
    ASSERT_EQ(waiting.wait_for(patience), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 2);
    EXPECT_EQ(opened.load(), 1);
}

TEST(ReaderPoolConcurrency, ALibraryThatCannotBeOpenedIsStoodInForByTheFallback) {
    OpenFolder folder;
    const auto failing = []() -> std::unique_ptr<Library> {
        throw DatabaseError::open("unable to open database file");
    };
    EXPECT_THROW(ReaderPool::over(failing, 2)->lease(), DatabaseError);

    std::shared_ptr<Library> fallback = folder.session->readerRef();
    auto pool = ReaderPool::over(failing, 2, fallback);
    std::stop_source stop;
    ReaderPool::Lease lease = pool->lease(stop.get_token());
    EXPECT_EQ(&lease.library(), fallback.get());
    EXPECT_EQ(pool->opened(), 0u);
    // Shared with other readers, the fallback is never interrupted by one borrower's Stop.
    stop.request_stop();
    EXPECT_FALSE(lease.db().isInterrupted());
    EXPECT_EQ(lease.db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
}

}  // namespace
}  // namespace zelt

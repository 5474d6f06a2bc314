// The background job: which waiting job the pool starts first, and the job of which only the
// newest request's result is handed over.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Background/GuiWatchdog.hpp"
#include "Zeltara/Background/NewestJob.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/JobGate.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {
namespace {

// Holds the pool to one thread for the test, so that jobs queue behind a blocker.
struct OneThread {
    int before = QThreadPool::globalInstance()->maxThreadCount();
    OneThread() {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~OneThread() {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(before);
    }
};

TEST(BackgroundJob, AWaitingJobOfHigherPriorityStartsFirst) {
    OneThread pool;
    QObject owner;
    zelt::test::JobGate gate;
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::string> handed;
    runInBackground(&owner, [&gate] { gate.wait(); return 0; }, [](int) {});
    const auto job = [&](const std::string& name, JobPriority priority) {
        runInBackground(
            &owner,
            [&mutex, &order, name] {
                std::lock_guard lock(mutex);
                order.push_back(name);
                return name;
            },
            [&handed](std::string done) { handed.push_back(std::move(done)); }, priority);
    };
    job("later page", JobPriority::background);
    job("list", JobPriority::normal);
    job("on screen", JobPriority::visible);
    job("another list", JobPriority::normal);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return handed.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"on screen", "list", "another list", "later page"}));
}

// A long job (an import, a document waiting on the model service) gives its place in the pool
// back while it runs: on a pool of one thread, a load still runs beside it; and waiting for the
// pool waits for the long job too.
TEST(BackgroundJob, ALongJobLeavesThePoolsThreadsToTheOthers) {
    OneThread pool;
    QObject owner;
    zelt::test::JobGate gate;
    std::atomic<bool> longDone{false};
    bool loaded = false;
    runLongInBackground(&owner, [&gate, &longDone] { gate.wait(); longDone = true; }, [] {});
    runInBackground(&owner, [] { return 1; }, [&loaded](int) { loaded = true; });
    EXPECT_TRUE(waitUntil([&] { return loaded; }));
    EXPECT_FALSE(longDone);
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(longDone);
}

TEST(BackgroundJob, ANewestJobHandsOverOnlyTheNewestResultAndStopsTheOneBefore) {
    QObject owner;
    std::vector<std::string> handed;
    NewestJob job(&owner);
    std::atomic<bool> firstStopped{false};
    std::atomic<bool> firstStarted{false};
    job.run(
        [&firstStarted, &firstStopped](std::stop_token stop) {
            firstStarted = true;
            // Runs until its Stop; the safeguard keeps a fault from hanging the suite.
            const auto deadline = std::chrono::steady_clock::now() + zelt::test::patience;
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            firstStopped = stop.stop_requested();
            return std::string("first");
        },
        [&handed](std::string result) { handed.push_back(std::move(result)); });
    ASSERT_TRUE(waitUntil([&] { return firstStarted.load(); }));
    EXPECT_TRUE(job.isRunning());
    job.run([] { return std::string("second"); }, [&handed](std::string result) { handed.push_back(std::move(result)); });
    ASSERT_TRUE(waitUntil([&] { return !handed.empty(); }));
    zelt::test::drainJobs();
    EXPECT_EQ(handed, std::vector<std::string>{"second"});
    EXPECT_TRUE(firstStopped);
    EXPECT_FALSE(job.isRunning());

    // A cancelled request hands over nothing; nor does one whose owner is gone.
    job.run([] { return std::string("cancelled"); }, [&handed](std::string result) { handed.push_back(std::move(result)); });
    job.cancel();
    auto gone = std::make_unique<QObject>();
    auto orphan = std::make_unique<NewestJob>(gone.get());
    orphan->run([] { return std::string("orphan"); }, [&handed](std::string result) { handed.push_back(std::move(result)); });
    gone.reset();
    zelt::test::drainJobs();
    EXPECT_EQ(handed, std::vector<std::string>{"second"});
}

TEST(GuiWatchdog, LogsATurnThatHoldsTheGuiThreadWithItsSlowestEvent) {
    if (!GuiWatchdog::enabled()) GTEST_SKIP() << "release builds watch nothing";
    std::vector<std::string> lines;
    GuiWatchdog watchdog([&lines](const std::string& line) { lines.push_back(line); });
    QEventLoop loop;
    // A timer that blocks for longer than the limit once the loop waits, then ends the loop.
    QTimer::singleShot(10, &loop, [&loop] {
        std::this_thread::sleep_for(GuiWatchdog::limit + std::chrono::milliseconds(50));
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    loop.exec();
    ASSERT_GE(watchdog.longTurns(), 1);
    EXPECT_GT(watchdog.longest(), GuiWatchdog::limit);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().find("GUI thread held for "), 0u) << lines.front();
    EXPECT_EQ(lines.front().find("slowest event: None"), std::string::npos) << lines.front();
}

}  // namespace
}  // namespace zeltara::test

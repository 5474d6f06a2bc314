// The core's log hook written from many threads while the sink changes; run under
// ThreadSanitizer by scripts/test-tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/util/Log.hpp"
#include "tests/support/LogCapture.hpp"



namespace {

constexpr int writers = 4;
// Four writers with 500 lines make 2000 calls.
constexpr int lines = 500;

// Counts its lines without a lock of its own: the hook must never run it twice at once.
struct CountingSink {
    // A plain int on purpose: two calls at once would be a data race that ThreadSanitizer reports,
    // and could lose counts.
    int count = 0;
    std::atomic<bool> retired{false};
    std::atomic<int> calledAfterRetirement{0};
};

}  // namespace

TEST(LogConcurrency, WithoutASinkLinesGoNowhereAndASinkThatThrowsFailsNoWriter) {
    // An empty function removes the sink.
    zelt::log::setSink({});
    EXPECT_NO_THROW(zelt::log::write("discarded"));
    zelt::log::setSink([](std::string_view, zelt::log::Audience) { throw std::runtime_error("sink broken"); });
    EXPECT_NO_THROW(zelt::log::write("dropped"));
    zelt::test::LogCapture captured;
    zelt::log::write("kept");
    EXPECT_EQ(captured.lines(), std::vector<std::string>{"kept"});
}

TEST(LogConcurrency, EveryLineReachesExactlyOneSinkAndAReplacedSinkIsNeverCalledAgain) {
    std::vector<std::unique_ptr<CountingSink>> sinks;
    const auto install = [&] {
        auto sink = std::make_unique<CountingSink>();
        CountingSink* target = sink.get();
        // The sink holds a bare pointer. The vector keeps every CountingSink alive to the end, so
        // a late call would be counted instead of reaching freed memory.
        zelt::log::setSink([target](std::string_view, zelt::log::Audience) {
            if (target->retired) ++target->calledAfterRetirement;
            ++target->count;
        });
        // Set after setSink has returned, since until then the old sink may still rightly be
        // called.
        if (!sinks.empty()) sinks.back()->retired = true;
        sinks.push_back(std::move(sink));
    };
    install();

    std::atomic<int> running{writers};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&, writer] {
            for (int line = 0; line < lines; ++line) zelt::log::write("writer " + std::to_string(writer));
            --running;
        });
    }
    while (running > 0) install();
    // The counts are plain ints, so the writers must have ended before they are read.
    for (std::thread& thread : threads) thread.join();
    // Taken out before the sinks it points to are destroyed.
    zelt::log::setSink({});

    int total = 0;
    for (const auto& sink : sinks) {
        total += sink->count;
        EXPECT_EQ(sink->calledAfterRetirement.load(), 0);
    }
    // A lost line would make the sum smaller than 2000, a line given to two sinks larger.
    EXPECT_EQ(total, writers * lines);
}

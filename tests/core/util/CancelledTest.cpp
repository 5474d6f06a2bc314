/*
 * Checks that a stop can be told from a failure. Cancelled stands outside std::exception, so
 * generic handlers let it through, while isCancellation still recognises it in a stored
 * exception_ptr. The last test throws it inside a SerialWorker task.
 */
#include <gtest/gtest.h>

#include <exception>
#include <future>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/SerialWorker.hpp"
#include "tests/support/Patience.hpp"

using namespace zelt;

namespace {

// What a generic `catch (const std::exception&)` makes of an exception, or "passes" when it
// does not catch it.
std::string genericCatch(const std::exception_ptr& error) {
    // The inner try stands for an ordinary handler; what it misses reaches the outer one. An int
    // passes too, so passing alone does not prove a cancellation.
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& caught) {
            return std::string("failed: ") + caught.what();
        }
    } catch (...) {
        return "passes";
    }
}

}  // namespace

static_assert(!std::is_base_of_v<std::exception, Cancelled>);
static_assert(!std::is_base_of_v<Error, Cancelled>);

TEST(Cancelled, IsTellableFromEveryFailure) {
    struct Case {
        std::string name;
        std::exception_ptr error;
        bool cancellation;
        std::string generic;
    };
    const std::vector<Case> cases = {
        {"Stop", std::make_exception_ptr(Cancelled()), true, "passes"},
        {"project error", std::make_exception_ptr(Error("The file is damaged")), false,
         "failed: The file is damaged"},
        {"standard error", std::make_exception_ptr(std::runtime_error("disk full")), false, "failed: disk full"},
        {"not an exception", std::make_exception_ptr(42), false, "passes"},
        {"nothing", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCancellation(c.error), c.cancellation);
        // Rethrowing a null exception_ptr is undefined, so the empty case checks isCancellation
        // alone.
        if (c.error) {
            EXPECT_EQ(genericCatch(c.error), c.generic);
        }
    }
}

TEST(Cancelled, ThrowIfCancelledOnlyWhenStopped) {
    std::stop_source stop;
    EXPECT_NO_THROW(throwIfCancelled(stop.get_token()));
    stop.request_stop();
    EXPECT_THROW(throwIfCancelled(stop.get_token()), Cancelled);
}

TEST(Cancelled, ATaskEndedByStopLeavesTheSerialWorkerRunning) {
    // Declared outside the block so that it outlives the worker, whose second task holds a
    // reference to it. That task can set the promise only if the worker survived the throw before
    // it.
    std::promise<void> ran;
    {
        SerialWorker worker;
        worker.post([](std::stop_token) { throw Cancelled(); });
        worker.post([&](std::stop_token) { ran.set_value(); });
        EXPECT_EQ(ran.get_future().wait_for(zelt::test::patience), std::future_status::ready);
    }
}

/*
 * Checks how long a request waits between attempts, when it gives up, how a stop ends it and which
 * HTTP statuses are worth another try. The policy takes its waiting as a callback, so most tests
 * record the seconds instead of sleeping. start() gives the state of one request, whose
 * waitBeforeNext waits and returns true, returns false when no attempt is left, or throws
 * Cancelled on a stop.
 */
#include "ZeltCore/net/RetryPolicy.hpp"

#include "ZeltCore/util/Cancelled.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zelt {
namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::seconds>;

// The waits of one request whose every attempt fails.
Waits waitsUntilGivingUp(RetryPolicy::Limits limits) {
    Waits waits;
    const RetryPolicy policy([&](std::chrono::seconds wait, std::stop_token) { waits.push_back(wait); }, limits);
    RetryPolicy::Attempts attempts = policy.start();
    // The body is empty because the callback does the recording. The first attempt needs no wait,
    // so seven attempts give six waits.
    while (attempts.waitBeforeNext({})) {
    }
    return waits;
}

TEST(RetryPolicy, WaitsDoubleUpToTheLongestUntilTheLastAttempt) {
    struct Case {
        const char* name;
        RetryPolicy::Limits limits;
        Waits waits;
    };
    // In the capped case the waits double through 2, 4 and 8 seconds; the next would be 16 and is
    // cut to 10, where it stays.
    const std::vector<Case> cases = {
        {"the defaults: six attempts", {}, {2s, 4s, 8s, 16s, 32s}},
        {"capped", {.maximumAttempts = 7, .firstWait = 2s, .longestWait = 10s}, {2s, 4s, 8s, 10s, 10s, 10s}},
        {"one attempt only", {.maximumAttempts = 1}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(waitsUntilGivingUp(c.limits), c.waits) << c.name;
}

TEST(RetryPolicy, EachRequestStartsFromTheFirstWait) {
    Waits waits;
    const RetryPolicy policy([&](std::chrono::seconds wait, std::stop_token) { waits.push_back(wait); });
    RetryPolicy::Attempts first = policy.start();
    ASSERT_TRUE(first.waitBeforeNext({}));
    ASSERT_TRUE(first.waitBeforeNext({}));
    // Started while the first request is two waits in: its wait must be 2s and not 8s, so progress
    // belongs to Attempts and not to the shared policy.
    RetryPolicy::Attempts second = policy.start();
    ASSERT_TRUE(second.waitBeforeNext({}));
    EXPECT_EQ(waits, (Waits{2s, 4s, 2s}));
}

TEST(RetryPolicy, AStopDuringTheWaitEndsTheRequestAsCancelled) {
    std::stop_source stop;
    // A waiter that returns early on the stop, as the real one does.
    const RetryPolicy policy([&](std::chrono::seconds, std::stop_token) { stop.request_stop(); });
    RetryPolicy::Attempts attempts = policy.start();
    // The waiter returns normally, so Cancelled has to come from a look at the token after the
    // wait.
    EXPECT_THROW(attempts.waitBeforeNext(stop.get_token()), Cancelled);

    // The real waiter does not sleep out a stop requested before it starts.
    std::stop_source stopped;
    stopped.request_stop();
    RetryPolicy::Attempts sleeping = RetryPolicy().start();
    EXPECT_THROW(sleeping.waitBeforeNext(stopped.get_token()), Cancelled);
}

TEST(RetryPolicy, RetryableStatuses) {
    for (int status : {408, 409, 429, 500, 502, 503, 504})
        EXPECT_TRUE(RetryPolicy::isRetryableStatus(status)) << status;
    // 501 and 505 show that not every 5xx status is retried.
    for (int status : {0, 200, 400, 401, 403, 404, 413, 501, 505})
        EXPECT_FALSE(RetryPolicy::isRetryableStatus(status)) << status;
}

}  // namespace
}  // namespace zelt

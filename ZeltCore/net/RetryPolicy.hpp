#pragma once

// When a request that failed in a way that may pass is tried again: at most `maximumAttempts`
// attempts, waiting `firstWait` before the second, then twice as long each time, never more
// than `longestWait`. A server that asks for a pause (Retry-After) gets at least that pause; one
// that asks for more than `longestWait` is not asked again. The wait goes through an injectable
// waiter, so tests need not sleep.
//
// Threads: a policy is a value that any thread may copy and use; each request takes its own
// Attempts from it.

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

namespace zelt {

class RetryPolicy final {
public:
    // Waits `duration`; should return early (or throw Cancelled) when `stop` is requested.
    using Waiter = std::function<void(std::chrono::seconds duration, std::stop_token stop)>;

    struct Limits {
        int maximumAttempts = 6;
        std::chrono::seconds firstWait{2};
        std::chrono::seconds longestWait{60};
    };

    // Told the pause before it starts: its length, the number of the attempt that failed and
    // the number of attempts allowed.
    using Announcer = std::function<void(std::chrono::seconds wait, int failed, int allowed)>;

    // One request's course through the policy.
    class Attempts final {
    public:
        // After a failed attempt: false when it was the last one allowed, or when the server
        // asked for a longer pause than the longest wait; otherwise announces and waits the next
        // pause (the longer of `serverAsked` and the back-off) and returns true. Throws
        // Cancelled when `stop` is requested.
        bool waitBeforeNext(const std::stop_token& stop, std::optional<std::chrono::seconds> serverAsked = {},
                            const Announcer& announce = {});
        // The attempts made so far, the running one included.
        int made() const { return made_; }

    private:
        friend class RetryPolicy;
        explicit Attempts(const RetryPolicy& policy)
            : waiter_(policy.waiter_), limits_(policy.limits_), wait_(limits_.firstWait) {}

        Waiter waiter_;
        Limits limits_;
        int made_ = 1;
        std::chrono::seconds wait_;
    };

    // An empty waiter means `sleep`.
    explicit RetryPolicy(Waiter waiter = {});
    RetryPolicy(Waiter waiter, Limits limits);

    // The waiter used unless another is given: sleeps, ending early with Cancelled on a stop.
    static void sleep(std::chrono::seconds duration, std::stop_token stop);
    // Statuses that say the server may answer another attempt (time-out, conflict, too many
    // requests, server errors).
    static bool isRetryableStatus(int status);
    // The pause a "Retry-After" header asks for, in seconds or as an HTTP date after `now`;
    // none when the value is neither.
    static std::optional<std::chrono::seconds> retryAfter(std::string_view value,
                                                          std::chrono::system_clock::time_point now);

    Attempts start() const { return Attempts(*this); }

private:
    Waiter waiter_;
    Limits limits_;
};

}  // namespace zelt

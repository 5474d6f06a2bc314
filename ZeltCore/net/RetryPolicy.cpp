#include "ZeltCore/net/RetryPolicy.hpp"

#include "ZeltCore/util/Cancelled.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace zelt {

RetryPolicy::RetryPolicy(Waiter waiter) : RetryPolicy(std::move(waiter), Limits{}) {}

RetryPolicy::RetryPolicy(Waiter waiter, Limits limits)
    : waiter_(waiter ? std::move(waiter) : Waiter(&RetryPolicy::sleep)), limits_(limits) {}

void RetryPolicy::sleep(std::chrono::seconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    wakeUp.wait_for(lock, stop, duration, [] { return false; });
    throwIfCancelled(stop);
}

bool RetryPolicy::isRetryableStatus(int status) {
    switch (status) {
    case 408:
    case 409:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
        return true;
    default:
        return false;
    }
}

bool RetryPolicy::Attempts::waitBeforeNext(const std::stop_token& stop) {
    if (made_ >= limits_.maximumAttempts) return false;
    waiter_(wait_, stop);
    throwIfCancelled(stop);
    wait_ = std::min(wait_ * 2, limits_.longestWait);
    ++made_;
    return true;
}

}  // namespace zelt

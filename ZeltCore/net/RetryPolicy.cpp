/*
 * Judges whether a failed request may be tried again and makes the caller wait before it is.
 * Statuses are checked against a fixed list, a Retry-After value is turned into seconds, and the
 * wait combines such seconds with a back-off that doubles. The back-off and the count live in each
 * request's own Attempts.
 */
#include "ZeltCore/net/RetryPolicy.hpp"

#include "ZeltCore/util/Cancelled.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <ctime>
#include <string>

namespace zelt {

RetryPolicy::RetryPolicy(Waiter waiter) : RetryPolicy(std::move(waiter), Limits{}) {}

RetryPolicy::RetryPolicy(Waiter waiter, Limits limits)
    : waiter_(waiter ? std::move(waiter) : Waiter(&RetryPolicy::sleep)), limits_(limits) {}

void RetryPolicy::sleep(std::chrono::seconds duration, std::stop_token stop) { sleepUnlessStopped(duration, stop); }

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

std::optional<std::chrono::seconds> RetryPolicy::retryAfter(std::string_view value,
                                                             std::chrono::system_clock::time_point now) {
    const std::string text(value.substr(0, std::min<std::size_t>(value.size(), 64)));
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const std::string trimmed = text.substr(first, last - first + 1);
    if (std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Anything beyond a day is as good as "not now"; the cap keeps the count from overflowing.
        if (trimmed.size() > 6) return std::chrono::seconds(86'400);
        // At most six digits get here, so the number is at most 999999 and std::stol cannot go out
        // of range.
        return std::chrono::seconds(std::stol(trimmed));
    }
    const time_t date = curl_getdate(trimmed.c_str(), nullptr);
    if (date < 0) return std::nullopt;
    const auto pause = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::from_time_t(date) - now);
    // A date already past gives zero rather than a negative pause.
    return std::max(pause, std::chrono::seconds(0));
}

bool RetryPolicy::Attempts::waitBeforeNext(const std::stop_token& stop, std::optional<std::chrono::seconds> serverAsked,
                                           const Announcer& announce) {
    if (made_ >= limits_.maximumAttempts) return false;
    if (serverAsked && *serverAsked > limits_.longestWait) return false;
    const std::chrono::seconds pause = std::max(wait_, serverAsked.value_or(std::chrono::seconds(0)));
    if (announce) announce(pause, made_, limits_.maximumAttempts);
    waiter_(pause, stop);
    // A waiter may return early on a stop without throwing; this check turns that into Cancelled.
    throwIfCancelled(stop);
    // The server's pause does not feed the back-off: with the default limits the back-off grows 2,
    // 4, 8, 16, 32 even if one wait was stretched to 40.
    wait_ = std::min(wait_ * 2, limits_.longestWait);
    ++made_;
    return true;
}

}  // namespace zelt

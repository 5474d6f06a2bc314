#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>

namespace zelt {

// Thrown when the user's Stop (a requested std::stop_token) ends an operation.
//
// Deliberately neither a std::exception nor a zelt::Error: a Stop is not a failure, so a
// `catch (const std::exception&)` that records or reports failures lets it pass. Code that must
// catch everything (thread bodies, `catch (...)`) asks `isCancellation` first.
class Cancelled final {};

inline void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested()) throw Cancelled();
}

// Waits for `duration`, or less when `stop` is requested, and then throws Cancelled.
template <class Rep, class Period>
void sleepUnlessStopped(std::chrono::duration<Rep, Period> duration, const std::stop_token& stop) {
    std::mutex idle;
    std::unique_lock<std::mutex> held(idle);
    std::condition_variable_any stopped;  // woken by the Stop alone
    stopped.wait_for(held, stop, duration, [] { return false; });
    throwIfCancelled(stop);
}

// True when `error` holds a Cancelled.
inline bool isCancellation(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace zelt

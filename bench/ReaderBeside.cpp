/*
 * Runs two fixed queries in turn on a thread with its own connection and times each one, failed
 * ones too. While it runs, that thread alone writes the figures, without a lock; the join in stop
 * is what lets the caller read them. The figures of several runs can be merged and printed as one
 * line.
 */
#include "bench/ReaderBeside.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <exception>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::bench {
namespace {

// What the documents list and a measurement's latest value ask.
constexpr const char* besideQueries[] = {
    "SELECT id, filename, status, doc_date FROM documents ORDER BY added_at DESC",
    "SELECT date, value, unit FROM measurements WHERE name = 'Weight' AND value IS NOT NULL AND date IS NOT NULL "
    "ORDER BY date DESC LIMIT 1",
};

}  // namespace

void ReaderFigures::add(const ReaderFigures& other) {
    slowestSeconds = std::max(slowestSeconds, other.slowestSeconds);
    failed += other.failed;
    queries += other.queries;
    if (firstFailure.empty()) firstFailure = other.firstFailure;
}

std::string ReaderFigures::line() const {
    // Adding 0.5 before the cut rounds to the nearest millisecond: 0.0126 s gives 13.1, shown as
    // 13.
    return "reader: slowest " + numbers::integer(static_cast<std::int64_t>(slowestSeconds * 1000 + 0.5)) +
           " ms, failed " + numbers::integer(failed) + " of " + numbers::integer(queries);
}

ReaderBeside::ReaderBeside(const LibraryPaths& paths, std::chrono::milliseconds every) {
    thread_ = std::jthread([this, paths, every](std::stop_token stop) {
        Library reader(paths, true);
        reader.db().execute("PRAGMA query_only = ON;");
        std::mutex pause;
        std::condition_variable_any woken;  // only a stop wakes it early
        auto next = std::chrono::steady_clock::now();
        for (std::size_t turn = 0; !stop.stop_requested(); ++turn) {
            const char* sql = besideQueries[turn % std::size(besideQueries)];
            const auto start = std::chrono::steady_clock::now();
            try {
                (void)reader.db().query(sql, {});
            } catch (const std::exception& error) {
                ++figures_.failed;
                if (figures_.firstFailure.empty()) figures_.firstFailure = error.what();
            }
            const auto end = std::chrono::steady_clock::now();
            ++figures_.queries;
            figures_.slowestSeconds =
                std::max(figures_.slowestSeconds, std::chrono::duration<double>(end - start).count());
            // Turns missed during a slow query are not made up: with 100 ms steps, one that starts
            // at 0 and ends at 350 gives max(100, 350), so the next starts at once and the beat
            // goes on from 350.
            next = std::max(next + every, end);
            std::unique_lock guard(pause);
            woken.wait_until(guard, stop, next, [] { return false; });
        }
    });
}

ReaderBeside::~ReaderBeside() { stop(); }

ReaderFigures ReaderBeside::stop() {
    // Once joined, the thread is no longer joinable, so a second call, such as the destructor's,
    // just returns the same figures.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    return figures_;
}

}  // namespace zelt::bench

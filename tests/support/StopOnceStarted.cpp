/*
 * A jthread polls for the marker. Seeing it, running out of patience or being destroyed each end
 * the loop, and each way leads to the stop request.
 */
#include "tests/support/StopOnceStarted.hpp"

#include "tests/support/Patience.hpp"

#include <chrono>
#include <utility>

namespace zelt::test {

StopOnceStarted::StopOnceStarted(std::filesystem::path marker, std::stop_source stop) : marker_(std::move(marker)) {
    watcher_ = std::jthread([this, stop](std::stop_token ended) mutable {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (!ended.stop_requested() && std::chrono::steady_clock::now() < end) {
            if (std::filesystem::exists(marker_)) {
                // Set before the stop is requested, so code that reacts to the stop already reads
                // sawStart() as true.
                sawStart_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop.request_stop();
    });
}

std::string StopOnceStarted::startLine() const {
    return "touch '" + marker_.string() + "'\n";
}

}  // namespace zelt::test

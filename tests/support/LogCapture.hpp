#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Log.hpp"

namespace zelt::test {

// Collects what the core writes to its log while it lives; the log discards again after.
class LogCapture final {
public:
    LogCapture() {
        log::setSink([this](std::string_view line) {
            std::lock_guard guard(lock_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { log::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    // Every line, each ended by a newline.
    std::string text() const {
        std::string all;
        for (const std::string& line : lines()) all += line + "\n";
        return all;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace zelt::test

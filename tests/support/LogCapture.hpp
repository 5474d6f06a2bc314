#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/util/Log.hpp"

namespace zelt::test {

// Collects what the core writes to its log while it lives; the log discards again after.
class LogCapture final {
public:
    LogCapture() {
        log::setSink([this](std::string_view line, log::Audience audience) {
            std::lock_guard guard(lock_);
            lines_.emplace_back(std::string(line), audience);
        });
    }
    ~LogCapture() { log::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line, whoever it is for.
    std::vector<std::string> lines() const { return linesFor(nullptr); }
    // The lines the user may be shown, in our words.
    std::vector<std::string> shownLines() const {
        const log::Audience shown = log::Audience::shown;
        return linesFor(&shown);
    }
    // Every line, each ended by a newline.
    std::string text() const {
        std::string all;
        for (const std::string& line : lines()) all += line + "\n";
        return all;
    }

private:
    std::vector<std::string> linesFor(const log::Audience* audience) const {
        std::lock_guard guard(lock_);
        std::vector<std::string> chosen;
        for (const auto& [line, to] : lines_) {
            if (!audience || to == *audience) chosen.push_back(line);
        }
        return chosen;
    }

    mutable std::mutex lock_;
    std::vector<std::pair<std::string, log::Audience>> lines_;
};

}  // namespace zelt::test

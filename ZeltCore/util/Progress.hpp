#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace zelt {

// Where a long operation stands: `done` of `total` units (0 of 0 while the total is not known
// yet) and a line for the user.
struct ProgressStep {
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::string text;

    bool operator==(const ProgressStep&) const = default;
};

// The progress callback every long operation takes (scan, rebuild, imaging refresh, trash).
// Called on the thread that runs the operation; may be empty.
using Progress = std::function<void(const ProgressStep&)>;

inline void reportProgress(const Progress& progress, std::int64_t done, std::int64_t total, std::string text = {}) {
    if (progress) progress(ProgressStep{done, total, std::move(text)});
}

}  // namespace zelt

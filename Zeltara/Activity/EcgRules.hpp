#pragma once

// The rules of the ECG list and its waveform sheet: the ten-second windows of a recording (a
// long recording gets a slider instead of hundreds of thousands of segments), the points of one
// window in seconds and millivolts, "nice" axis ticks, the list texts and the pending request.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/Row.hpp"

namespace zeltara::activity {

// More windows than this are chosen with a slider.
inline constexpr std::size_t maxWindowSegments = 60;

struct EcgWindows {
    long long seconds = 0;  // whole seconds of the recording
    std::size_t count = 1;  // windows starting at 0, 10, 20, … below max(seconds, 1)
    bool slider = false;
    bool operator==(const EcgWindows&) const = default;
};

// A rate that is not positive counts as 512 samples per second.
EcgWindows ecgWindows(std::size_t samples, double rate);
// "20–25 s" for the window starting at `start` seconds.
std::string windowLabel(const EcgWindows& windows, long long start);

struct WavePoint {
    double seconds;
    double millivolts;
    bool operator==(const WavePoint&) const = default;
};
// Every second sample of the ten seconds from `window`, x in seconds from the recording's start
// and y in millivolts (the file holds microvolts).
std::vector<WavePoint> windowPoints(const std::vector<double>& samples, double rate, long long window);

// Axis ticks at 1, 2 or 5 times a power of ten that cover [low, high] with about `target` steps.
struct AxisTicks {
    double lower = 0;
    double upper = 1;
    double step = 1;
    std::vector<double> values;
    bool operator==(const AxisTicks&) const = default;
};
AxisTicks niceTicks(double low, double high, int target);

// The list's texts.
std::string recordingDay(const zelt::Row& row);  // Fmt.date of the day, empty without one
std::string recordingAccessibility(const zelt::Row& row);
std::string sheetTitle(const zelt::Row& row);
std::string sheetSubtitle(const zelt::Row& row, double rate);

// The recording a pending request opens: the first (newest) whose time begins with it.
std::optional<std::size_t> pendingMatch(const std::vector<zelt::Row>& ecgs, std::string_view pending);

}  // namespace zeltara::activity

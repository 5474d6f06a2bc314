/*
 * Holds the calculations and texts behind the ECG views, free of any widget. A recording is cut
 * into ten-second windows: ecgWindows says how many there are, windowLabel names one, and
 * windowPoints extracts its curve. All three address a window by its start second or by counts
 * derived from the same rate rule, so they must be given the same samples and rate. The remaining
 * functions choose axis ticks, word a recording's row and find the recording a pending date refers
 * to.
 */
#include "Zeltara/Health/EcgRules.hpp"

#include <algorithm>
#include <cmath>

#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::activity {
namespace {

// Zero, negative, infinite and NaN rates all become 512, so the divisions by the rate below can't
// fail.
double usableRate(double rate) { return rate > 0 && std::isfinite(rate) ? rate : 512; }

}  // namespace

EcgWindows ecgWindows(std::size_t samples, double rate) {
    EcgWindows windows;
    windows.seconds = static_cast<long long>(std::trunc(static_cast<double>(samples) / usableRate(rate)));
    const long long span = std::max(windows.seconds, 1LL);
    // Rounds up to whole windows: 15360 samples at 512 give 30 seconds and (30 + 9) / 10 = 3
    // windows, while 25 seconds also give 3. The minimum span of 1 makes an empty recording count
    // as one window, so callers can use count - 1.
    windows.count = static_cast<std::size_t>((span + 9) / 10);
    windows.slider = windows.count > maxWindowSegments;
    return windows;
}

std::string windowLabel(const EcgWindows& windows, long long start) {
    return std::to_string(start) + "\u2013" + std::to_string(std::min(windows.seconds, start + 10)) + " s";
}

// The window argument is a start second, not an index. Every second sample is kept, and x is the
// time from the start of the recording, so a window starting at 20 has points from about x = 20.
std::vector<WavePoint> windowPoints(const std::vector<double>& samples, double rate, long long window) {
    rate = usableRate(rate);
    const double first = std::trunc(rate * static_cast<double>(window));
    const double end = std::min(static_cast<double>(samples.size()), std::trunc(rate * static_cast<double>(window + 10)));
    std::vector<WavePoint> points;
    if (!(first < end) || first < 0) return points;
    const auto from = static_cast<std::size_t>(first);
    const auto to = static_cast<std::size_t>(end);
    // Half the samples, rounded up: 5 samples yield the 3 points at offsets 0, 2 and 4.
    points.reserve((to - from + 1) / 2);
    for (std::size_t i = from; i < to; i += 2) points.push_back({static_cast<double>(i) / rate, samples[i] / 1000.0});
    return points;
}

AxisTicks niceTicks(double low, double high, int target) {
    AxisTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
    if (high < low) std::swap(low, high);
    // A flat range is widened by half a unit each way, 3 to 3 becoming 2.5 to 3.5, because the
    // logarithm below needs a span above zero.
    if (high - low < 1e-9) low -= 0.5, high += 0.5;
    const double raw = (high - low) / std::max(1, target);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 10;
    // Takes the first of 1, 2, 5 or 10 times the power of ten that is no smaller than the raw
    // step. For 0 to 7 with target 4, raw is 1.75 and the step 2, which gives the ticks 0, 2, 4,
    // 6, 8.
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power * (1 + 1e-9)) {
            step = factor * power;
            break;
        }
    }
    ticks.step = step;
    // The small offsets keep a bound that already lies on a tick from being moved a whole step
    // outwards by rounding error.
    ticks.lower = std::floor(low / step + 1e-9) * step;
    ticks.upper = std::ceil(high / step - 1e-9) * step;
    const auto count = static_cast<long long>(std::llround((ticks.upper - ticks.lower) / step));
    for (long long i = 0; i <= count; ++i) {
        // Multiplying by the index avoids the error that repeated adding of the step would build
        // up; the next line turns a tiny remainder near zero into a plain 0.
        const double value = ticks.lower + static_cast<double>(i) * step;
        ticks.values.push_back(std::fabs(value) < step * 1e-9 ? 0 : value);
    }
    return ticks;
}

std::string recordingDay(const zelt::Row& row) {
    const auto at = row.string("recorded_at");
    return at ? Fmt::date(at->substr(0, 10)) : std::string();
}

std::string recordingAccessibility(const zelt::Row& row) {
    const auto at = row.string("recorded_at");
    return "ECG from " + Fmt::date(at ? std::optional<std::string>(at->substr(0, 10)) : std::nullopt) + ", " +
           row.string("classification").value_or("");
}

std::string sheetTitle(const zelt::Row& row) {
    return "ECG \u2014 " + row.string("classification").value_or("recording");
}

std::string sheetSubtitle(const zelt::Row& row, double rate) {
    return Fmt::dateTime(row.string("recorded_at")) + " \u00B7 " + row.string("device").value_or("") + " \u00B7 " +
           std::to_string(std::llround(rate)) + " Hz \u00B7 Lead I";
}

std::optional<std::size_t> pendingMatch(const std::vector<zelt::Row>& ecgs, std::string_view pending) {
    for (std::size_t i = 0; i < ecgs.size(); ++i) {
        // A prefix test, so a bare day finds the first recording in list order whose time begins
        // with it.
        if (ecgs[i].string("recorded_at").value_or("").starts_with(pending)) return i;
    }
    return std::nullopt;
}

}  // namespace zeltara::activity

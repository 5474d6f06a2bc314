/*
 * Picks a default display window for a frame and renders the frame through a window to 8-bit grey.
 * autoWindow makes two passes: it fills a histogram scaled to the frame's extremes, then walks in
 * from both ends until about one percent of the samples is passed. Its centre and width are in the
 * units of `values`, the form that image takes, which turns them into one gain and one offset for
 * the whole frame.
 */
#include "ZeltCore/imaging/DICOMPixels.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "ZeltCore/imaging/SampleConversion.hpp"

namespace zelt {

namespace {

constexpr std::size_t bins = 1024;
constexpr std::size_t sampleTarget = 200'000;

}  // namespace

DICOMPixels::Window DICOMPixels::autoWindow() const {
    const std::size_t n = values.size();
    const double low = minimum;
    const double high = maximum;
    // A flat frame would make the scale below divide by zero, so it gets its midpoint and a width
    // of 1.
    if (n <= 16 || !(minimum < maximum)) return {(low + high) / 2, std::max(high - low, 1.0)};

    const float scale = 1023.0f / (maximum - minimum);
    // 1,000,000 values give a step of 5 and 200,000 samples; 399,999 still give a step of 1, so
    // all are read.
    const std::size_t step = n >= sampleTarget ? n / sampleTarget : 1;
    std::array<std::uint64_t, bins> histogram{};
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < n; i += step) {
        const float position = scale * (values[i] - minimum);
        // Values outside the extremes or not numbers (only with a non-finite rescale) are
        // put into the end bins instead of indexing out of the histogram.
        std::size_t bin = 0;
        if (position >= 1023.0f) {
            bin = bins - 1;
        } else if (position > 0.0f) {
            bin = static_cast<std::size_t>(position);
        }
        ++histogram[bin];
        ++count;
    }
    // Below 100 samples this is 0, so both walks stop at once on the end bins and the window spans
    // the full range.
    const std::uint64_t threshold = count / 100;
    std::size_t lowBin = 0;
    for (std::uint64_t total = 0; lowBin < bins; ++lowBin) {
        total += histogram[lowBin];
        if (total >= threshold) break;
    }
    std::size_t highBin = bins - 1;
    for (std::uint64_t total = 0; highBin > 0; --highBin) {
        total += histogram[highBin];
        if (total >= threshold) break;
    }
    const double lowValue = static_cast<double>(lowBin) / scale + low;
    const double highValue = static_cast<double>(highBin) / scale + low;
    return {(lowValue + highValue) / 2, std::max(highValue - lowValue, 1.0)};
}

std::optional<GreyImage> DICOMPixels::image(double center, double width, bool invert) const {
    double w = width > 1 ? width : 1;
    w -= 1;
    // A width of 1 or less leaves 0 here, which the divisions below cannot take.
    if (w == 0) w = 1;
    auto gain = static_cast<float>(255.0 / w);
    // Centre 50 and width 101 give w = 100, gain 2.55 and offset 1.275, so 49.5 maps to 127.5, the
    // middle grey.
    auto offset = static_cast<float>((0.5 - (center - 0.5) / w) * 255.0);
    if (invert != invertedByDefault) {
        // 255 - (gain * v + offset) equals -gain * v + (255 - offset), so negating needs no second
        // pass over the pixels.
        gain = -gain;
        offset = 255.0f - offset;
    }
    GreyImage picture;
    picture.width = this->width;
    picture.height = height;
    try {
        picture.pixels.resize(values.size());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    samples::window(values.data(), values.size(), gain, offset, picture.pixels.data());
    return picture;
}

}  // namespace zelt

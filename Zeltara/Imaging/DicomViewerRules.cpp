/*
 * Turns pictures, series lists and input events into display values and texts without keeping
 * anything between calls. The current window, zoom, index and scroll remainder come in as
 * arguments, and the caller has to store what is returned for the next call. Windows come from a
 * preset, a launch text or a drag, and every zoom result passes through one clamp. Numbers in the
 * texts are rounded in one place, so the visible readout and the accessible wording agree.
 */
#include "Zeltara/Imaging/DicomViewerRules.hpp"
#include "ZeltCore/util/Plural.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ZeltCore/imaging/DICOMHeader.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::dicomview {
namespace {

// Both tags pack the DICOM group into the upper 16 bits and the element into the lower ones, here
// (0008,0032).
constexpr std::uint32_t acquisitionTimeTag = 0x00080032;
constexpr std::uint32_t contentTimeTag = 0x00080033;
// Scroll distance that pages by one image, measured after coarse wheel steps have been scaled up
// in scroll().
constexpr double scrollPerImage = 24;

// A whole decimal integer with an optional sign, nothing else.
std::optional<long long> wholeNumber(std::string_view text) {
    // std::from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters such as "3x"; a value too large for long long
    // arrives here as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A decimal number with optional spaces around it, read with a point whatever the locale.
std::optional<double> decimal(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars also reads "inf" and "nan", which would spoil later window arithmetic, hence
    // the finite check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::vector<Preset> presets(const zelt::DICOMFile* file) {
    std::vector<Preset> offered;
    if (file && file->windowWidth()) offered.push_back({"stored", "As stored in the file"});
    offered.push_back({"auto", "Automatic (1st–99th percentile)"});
    offered.push_back({"full", "Full range"});
    offered.push_back({"soft", "Softer contrast"});
    offered.push_back({"hard", "Higher contrast"});
    // The CT presets are fixed levels on the CT value scale, so they are offered only when the
    // modality is exactly "CT".
    if (file && file->string(zelt::DICOMHeader::modality) == "CT") {
        offered.push_back({"ct-soft", "CT · soft tissue (40 / 400)"});
        offered.push_back({"ct-bone", "CT · bone (400 / 1800)"});
        offered.push_back({"ct-lung", "CT · lung (−600 / 1500)"});
        offered.push_back({"ct-brain", "CT · brain (40 / 80)"});
    }
    return offered;
}

std::string firstPreset(const zelt::DICOMFile* file) { return file && file->windowWidth() ? "stored" : "auto"; }

Choice applyPreset(const std::string& preset, const zelt::DICOMFile& file, const zelt::DICOMPixels& pixels,
                   zelt::DICOMPixels::Window current) {
    const auto automatic = pixels.autoWindow();
    Choice choice{preset, current.center, current.width};
    // The fallback changes the returned preset too, so the caller learns that "auto" was applied
    // in place of "stored".
    if (choice.preset == "stored" && !file.windowWidth()) choice.preset = "auto";
    // Centre and width fall back separately: a file with a width but no centre gets its own width
    // around the automatic centre.
    const double storedCenter = file.windowCenter().value_or(automatic.center);
    const double storedWidth = file.windowWidth().value_or(automatic.width);
    const auto set = [&](double center, double width) {
        choice.center = center;
        choice.width = width;
    };
    const std::string& id = choice.preset;
    // "soft" and "hard" scale the stored width, or the automatic one without it, and not the
    // current width, so choosing them repeatedly does not add up. A stored 40 / 400 gives 40 / 640
    // for "soft" and 40 / 220 for "hard". "full" over values -1000 to 3000 gives 1000 / 4000, and
    // a picture of one single value still gets width 1.
    if (id == "stored") set(storedCenter, storedWidth);
    else if (id == "auto") set(automatic.center, automatic.width);
    else if (id == "full")
        set((double(pixels.minimum) + double(pixels.maximum)) * 0.5,
            std::max(double(pixels.maximum) - double(pixels.minimum), 1.0));
    else if (id == "soft") set(storedCenter, storedWidth * 1.6);
    else if (id == "hard") set(storedCenter, storedWidth * 0.55);
    else if (id == "ct-soft") set(40, 400);
    else if (id == "ct-bone") set(400, 1800);
    else if (id == "ct-lung") set(-600, 1500);
    else if (id == "ct-brain") set(40, 80);
    return choice;
}

std::optional<std::size_t> firstSeries(const std::vector<zelt::DICOMFile::Series>& series,
                                       const std::optional<std::string>& launchPosition) {
    if (series.empty()) return std::nullopt;
    if (launchPosition) {
        // Text that is no whole number, a negative position or one past the end falls through to
        // the largest series.
        if (const auto n = wholeNumber(*launchPosition); n && *n >= 0 && std::size_t(*n) < series.size())
            return std::size_t(*n);
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < series.size(); ++i) {
        // The strict comparison keeps the earlier series when two have equally many files.
        if (series[i].files.size() > series[largest].files.size()) largest = i;
    }
    return largest;
}

int middleIndex(std::size_t count) { return int(count / 2); }

std::optional<zelt::DICOMPixels::Window> launchWindow(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<double> numbers;
    std::string_view rest = *text;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        // Pieces that are not numbers are skipped, not refused: "40,400" and "40,x,400" both give
        // centre 40 and width 400, while "40" alone gives nothing.
        if (const auto number = decimal(piece)) numbers.push_back(*number);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (numbers.size() != 2) return std::nullopt;
    return zelt::DICOMPixels::Window{numbers[0], numbers[1]};
}

zelt::DICOMPixels::Window dragWindow(zelt::DICOMPixels::Window start, double dx, double dy, double areaWidth,
                                     double areaHeight, double minimum, double maximum, bool reversed) {
    // The change is computed from the start of the drag, so dx and dy are total distances. With
    // values spanning 4000, an area 500 wide and a start width of 400, dx = 50 adds 50 / 500 *
    // 4000 * 1.5 = 600 and gives width 1000. The lower limits of 1 prevent division by an empty
    // area and keep the width positive.
    const double range = std::max(maximum - minimum, 1.0);
    const double width = std::max(1.0, start.width + dx / std::max(areaWidth, 1.0) * range * 1.5);
    const double shift = dy / std::max(areaHeight, 1.0) * range;
    return {reversed ? start.center - shift : start.center + shift, width};
}

Scroll scroll(double rest, double deltaY, bool precise, bool command, std::size_t seriesFiles, double zoom) {
    const double d = precise ? deltaY : deltaY * 8;
    if (!command && seriesFiles > 1) {
        // Truncation toward zero treats both directions alike and leaves a remainder with the sign
        // of the movement. A rest of 10 and a precise delta of 20 make 30: one step toward the
        // first image, with 6 carried on. Without the carried rest, small touchpad movements would
        // never add up to a page.
        const double total = rest + d;
        const double n = std::trunc(total / scrollPerImage);
        return {-int(n), std::nullopt, total - n * scrollPerImage};
    }
    // Reached with the command key held or when there is nothing to page through. A precise delta
    // of 20 at zoom 2 gives 1.1 * 2 = 2.2; the paging remainder stays as it was.
    return {0, clampZoom((d / 200 + 1) * zoom), rest};
}

double clampZoom(double zoom) { return std::clamp(zoom, minimumZoom, maximumZoom); }
double zoomIn(double zoom) { return clampZoom(zoom * 1.25); }
double zoomOut(double zoom) { return clampZoom(zoom / 1.25); }

int stepped(int index, int delta, std::size_t count) {
    // An empty series would make the upper bound -1, below the lower one, which std::clamp does
    // not allow.
    if (count == 0) return index;
    return std::clamp(index + delta, 0, int(count) - 1);
}

// std::llround has no defined result for infinities and NaN, so these are written as 0.
long long rounded(double value) { return std::isfinite(value) ? std::llround(value) : 0; }

std::string readout(double center, double width) {
    return "L " + std::to_string(rounded(center)) + " · W " + std::to_string(rounded(width));
}

std::string readoutAccessible(double center, double width) {
    return "Window level " + std::to_string(rounded(center)) + ", width " + std::to_string(rounded(width));
}

std::string positionText(int index, std::size_t count) {
    return std::to_string(index + 1) + " / " + std::to_string(count);
}

std::string title(const std::vector<zelt::DICOMFile::Series>& series, const zelt::DICOMFile::Series& one) {
    const std::string base = one.title();
    std::vector<const zelt::DICOMFile::Series*> same;
    // The series itself is normally among the matches, so two or more mean that its title is
    // shared.
    for (const auto& other : series) {
        if (other.title() == base) same.push_back(&other);
    }
    if (same.size() < 2) return base;
    std::string time;
    if (!one.files.empty()) {
        time = one.files.front().string(acquisitionTimeTag)
                   .value_or(one.files.front().string(contentTimeTag).value_or(""));
    }
    // DICOM times start with HHMMSS, so "143015.25" adds "14:30:15"; shorter or absent times lead
    // to the numbering below.
    if (time.size() >= 6) return base + " · " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2);
    // The number counts only series with the same title, in list order from 1; an id not found
    // there also gets 1.
    const auto at = std::find_if(same.begin(), same.end(), [&](const auto* other) { return other->id == one.id; });
    const std::size_t position = at == same.end() ? 1 : std::size_t(at - same.begin()) + 1;
    return base + " · " + std::to_string(position);
}

std::string seriesCaption(const zelt::DICOMFile::Series& series) {
    const std::size_t count = series.files.size();
    std::string text = zelt::text::counted(static_cast<std::int64_t>(count), "image") + " · ";
    // The first file's size stands for the whole series.
    if (!series.files.empty())
        text += std::to_string(series.files.front().columns()) + "×" + std::to_string(series.files.front().rows());
    return text;
}

std::string imageAccessible(int index, const zelt::DICOMFile::Series* series, const std::string& seriesTitle,
                            double center, double width) {
    // Without a series the picture counts as one of one.
    const std::size_t count = series ? series->files.size() : 1;
    return "DICOM image " + std::to_string(index + 1) + " of " + std::to_string(count) + ", " + seriesTitle +
           ", window level " + std::to_string(rounded(center)) + " width " + std::to_string(rounded(width));
}

std::string caption(bool compact) {
    return compact ? "Original image · drag ↔ contrast, ↕ brightness · not for diagnosis"
                   : "Original image data. Drag to adjust: ↔ contrast, ↕ brightness. Scroll to page, pinch or "
                     "Ctrl-scroll to zoom. For viewing only — not for diagnosis.";
}

bool compact(int width) { return width < compactBelow; }

std::string cutShortText(const std::vector<std::filesystem::path>& cutShort, const std::filesystem::path& folder) {
    if (cutShort.empty()) return {};
    constexpr std::size_t named = 4;
    std::string names;
    for (std::size_t i = 0; i < cutShort.size() && i < named; ++i) {
        // The path is worked out from the text alone, without touching the disk. It is empty when
        // no relative form exists, for instance between an absolute and a relative path, and then
        // the full path is named.
        const std::filesystem::path within = cutShort[i].lexically_relative(folder);
        if (!names.empty()) names += ", ";
        names += zelt::text::toValidUTF8((within.empty() ? cutShort[i] : within).string());
    }
    if (cutShort.size() == 1) return names + " is cut short and is not shown.";
    // Six files give four names followed by "and 2 more".
    if (cutShort.size() > named) names += " and " + std::to_string(cutShort.size() - named) + " more";
    return zelt::text::counted(static_cast<std::int64_t>(cutShort.size()), "file") +
           " are cut short and are not shown: " + names + ".";
}

}  // namespace zeltara::dicomview

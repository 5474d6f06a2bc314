#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"

// The DICOM viewer's rules without widgets: the presets a picture offers and the window each
// sets, the first series and image, the launch window, the window drag, scroll paging, zoom
// steps and the texts of the toolbar, slider, series list and image area.
namespace zeltara::dicomview {

struct Preset {
    std::string id;
    std::string title;
    bool operator==(const Preset&) const = default;
};

// A window and the preset that chose it ("stored" falls back to "auto" without a stored width).
struct Choice {
    std::string preset;
    double center = 0;
    double width = 1;
    bool operator==(const Choice&) const = default;
};

inline constexpr std::string_view customID = "custom";
inline constexpr std::string_view customTitle = "Adjusted by hand";
inline constexpr double minimumZoom = 1;
inline constexpr double maximumZoom = 8;
// Pictures of up to this many values are rendered at once; larger ones in the background.
inline constexpr std::size_t directRenderLimit = 600'000;
// The viewer is compact when narrower than this.
inline constexpr int compactBelow = 820;

// The presets offered for a picture, in picker order (no file: only the general four).
std::vector<Preset> presets(const zelt::DICOMFile* file);
// The window of `preset` for a picture; "custom" and unknown ids keep `current`.
Choice applyPreset(const std::string& preset, const zelt::DICOMFile& file, const zelt::DICOMPixels& pixels,
                   zelt::DICOMPixels::Window current);
// "stored" when the file keeps a window width, else "auto".
std::string firstPreset(const zelt::DICOMFile* file);

// The series to show first: the "dicomSeries" position when it names one, else the one with
// the most files (the earliest of equals). Nothing for an empty list.
std::optional<std::size_t> firstSeries(const std::vector<zelt::DICOMFile::Series>& series,
                                       const std::optional<std::string>& launchPosition);
// The middle image of a series of `count` files (the later of two middles).
int middleIndex(std::size_t count);
// The "dicomWindow" launch setting: exactly two decimal numbers among its comma-separated pieces.
std::optional<zelt::DICOMPixels::Window> launchWindow(const std::optional<std::string>& text);

// A drag from `start` by (dx, dy) points on an area of the given size, over pixel values from
// `minimum` to `maximum`: right widens, down raises the level (lowers it when the shown
// polarity is reversed).
zelt::DICOMPixels::Window dragWindow(zelt::DICOMPixels::Window start, double dx, double dy, double areaWidth,
                                     double areaHeight, double minimum, double maximum, bool reversed);

// What one scroll event does: page by `steps` images (negative: toward the first) or zoom to
// `zoom`; `rest` is the distance carried to the next event.
struct Scroll {
    int steps = 0;
    std::optional<double> zoom;
    double rest = 0;
    bool operator==(const Scroll&) const = default;
};
Scroll scroll(double rest, double deltaY, bool precise, bool command, std::size_t seriesFiles, double zoom);

double zoomIn(double zoom);
double zoomOut(double zoom);
double clampZoom(double zoom);
int stepped(int index, int delta, std::size_t count);

// Half away from zero, as every number of the viewer is written.
long long rounded(double value);
std::string readout(double center, double width);
std::string readoutAccessible(double center, double width);
std::string positionText(int index, std::size_t count);
// The series' title, told apart by its time (or its place) when others share it.
std::string title(const std::vector<zelt::DICOMFile::Series>& series, const zelt::DICOMFile::Series& one);
// The series list's second line: "120 images · 512×512".
std::string seriesCaption(const zelt::DICOMFile::Series& series);
std::string imageAccessible(int index, const zelt::DICOMFile::Series* series, const std::string& seriesTitle,
                            double center, double width);
std::string caption(bool compact);
// The words under the series list for the files of `folder` cut short before their picture,
// named by their paths within it (a few, then how many more); empty when there are none.
std::string cutShortText(const std::vector<std::filesystem::path>& cutShort, const std::filesystem::path& folder);
bool compact(int width);

}  // namespace zeltara::dicomview

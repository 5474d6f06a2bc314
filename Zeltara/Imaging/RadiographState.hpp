#pragma once

// The radiograph viewer's state and rules, apart from its widgets: which pictures the panes
// show, compare mode, the shared adjustments, mirroring, zoom commands and keys. Kept for one
// appearance of the viewer and never stored.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Views/CanvasCommand.hpp"
#include "Zeltara/Views/ImageAdjustment.hpp"

namespace zeltara {

struct RadiographState {
    static constexpr double minBrightness = -0.5;
    static constexpr double maxBrightness = 0.5;
    static constexpr double minContrast = 0.5;
    static constexpr double maxContrast = 3;

    std::vector<std::string> files;  // relative to the Medical folder, in gallery order
    int left = 0;                    // pane A's position
    int right = 1;                   // pane B's position
    bool compare = false;
    int activePane = 0;
    ImageAdjustment adjustment;
    CanvasCommand command;
    std::array<std::string, 2> zoomText{"Fit", "Fit"};
    std::array<bool, 2> flipped{false, false};

    // The steps on appearing: with "xrayCompare" and two or more files, pane A on the first
    // path holding "left" and B on the first holding "right", compared.
    void appear(bool xrayCompare);
    // The compare switch: B moves on when it would show A's picture; turning it off makes A
    // active; both fit again.
    void setCompare(bool on);
    // A gallery click: the active pane's picture while comparing with B active, else A's.
    void select(int position);
    // Arrow keys move the pane's picture round the list; "i" inverts both panes.
    void handleKey(CanvasKey key, int pane);
    // Brightness and contrast back, inversion and mirroring off, both panes fitted.
    void reset();
    bool canReset() const;
    // A zoom button: both panes while comparing, else pane A.
    void zoom(CanvasCommand::Kind kind);
    // A drag's adjustment, kept within the sliders' ranges.
    void adjust(double brightnessChange, double contrastChange);

    // The position a pane shows (its own, or the first file when that lies outside the list).
    int shownPosition(int pane) const;
    // The picture a pane shows; empty when there are no files.
    std::string file(int pane) const;
    // The picture "Open" opens, when its position lies within the list.
    std::optional<std::string> openedFile() const;
    // Outlined in the gallery: pane A's picture, and B's while comparing.
    bool isSelected(int position) const;
    // "A" or "B" on a selected gallery item while comparing ("A" when both panes show it).
    std::string badge(int position) const;
    // "2 of 5"
    std::string positionText() const;

private:
    int& movedPosition(int pane);
    void fitCommand();
};

namespace radiograph {
inline constexpr const char* caption =
    "Viewing copies exported from the DICOM CD at full resolution. Scroll or pinch to zoom, drag to pan, "
    "double-click for fit/actual size, right-drag for brightness and contrast, \u2190 \u2192 to change image. "
    "Adjustments change the display only.";
}  // namespace radiograph

}  // namespace zeltara

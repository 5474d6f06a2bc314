/*
 * Keeps the picture positions, compare mode and adjustments of two panes as plain values, with no
 * widget involved. Clicks, keys, drags and switches change them, and the const methods then tell
 * what to draw. Positions are indexes into files and may lie outside it, so file and openedFile
 * check the range before indexing. Zoom and fit requests go out as a new command made from the
 * previous one.
 */
#include "Zeltara/Imaging/RadiographState.hpp"

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara {

namespace {

std::string lowered(const std::string& text) { return zelt::text::lower(text); }

}  // namespace

// The search ignores case and covers the whole relative path. If both words are found in file 0,
// both panes get 0 and setCompare moves B to 1.
void RadiographState::appear(bool xrayCompare) {
    const int count = int(files.size());
    if (xrayCompare && count >= 2) {
        const auto firstHolding = [this](const char* word, int fallback) {
            for (int i = 0; i < int(files.size()); ++i) {
                if (lowered(files[std::size_t(i)]).find(word) != std::string::npos) return i;
            }
            return fallback;
        };
        left = firstHolding("left", 0);
        right = firstHolding("right", 1);
        setCompare(true);
        return;
    }
    right = count >= 2 ? 1 : count == 1 ? 0 : -1;
}

void RadiographState::setCompare(bool on) {
    compare = on;
    const int count = int(files.size());
    // The remainder wraps B past the end: with 5 files and both panes at 4, B goes to 0.
    if (on && left == right && count > 0) right = (left + 1) % count;
    if (!on) activePane = 0;
    fitCommand();
}

// No pane number addresses both panes; 0 is pane A.
void RadiographState::fitCommand() {
    command = command.next(CanvasCommand::Kind::fit, compare ? std::nullopt : std::optional<std::int64_t>(0));
}

void RadiographState::select(int position) {
    if (compare && activePane == 1) {
        right = position;
    } else {
        left = position;
    }
}

// Goes by the pane the key came from, where select goes by activePane.
int& RadiographState::movedPosition(int pane) { return compare && pane == 1 ? right : left; }

void RadiographState::handleKey(CanvasKey key, int pane) {
    if (key == CanvasKey::invert) {
        adjustment.invert = !adjustment.invert;
        return;
    }
    const int count = int(files.size());
    if (count == 0) return;  // nothing to move through
    int& position = movedPosition(pane);
    const int step = key == CanvasKey::next ? 1 : -1;
    // Adding count undoes C++'s negative remainder: with 5 files, a step back from 0 gives -1,
    // then 4, and a step on from 4 gives 0.
    position = ((position + step) % count + count) % count;
}

void RadiographState::reset() {
    adjustment = ImageAdjustment{};
    flipped = {false, false};
    fitCommand();
}

bool RadiographState::canReset() const { return !adjustment.isIdentity() || flipped[0] || flipped[1]; }

void RadiographState::zoom(CanvasCommand::Kind kind) {
    command = command.next(kind, compare ? std::nullopt : std::optional<std::int64_t>(0));
}

void RadiographState::adjust(double brightnessChange, double contrastChange) {
    adjustment.brightness = std::clamp(adjustment.brightness + brightnessChange, minBrightness, maxBrightness);
    adjustment.contrast = std::clamp(adjustment.contrast + contrastChange, minContrast, maxContrast);
}

int RadiographState::shownPosition(int pane) const {
    const int position = pane == 0 ? left : right;
    return position >= 0 && position < int(files.size()) ? position : 0;
}

std::string RadiographState::file(int pane) const {
    return files.empty() ? std::string() : files[std::size_t(shownPosition(pane))];
}

std::optional<std::string> RadiographState::openedFile() const {
    const int position = compare && activePane == 1 ? right : left;
    // Out of range gives nothing here, where shownPosition falls back to the first file.
    if (position < 0 || position >= int(files.size())) return std::nullopt;
    return files[std::size_t(position)];
}

bool RadiographState::isSelected(int position) const { return position == left || (compare && position == right); }

std::string RadiographState::badge(int position) const {
    if (!compare || !isSelected(position)) return {};
    return position == left ? "A" : "B";
}

std::string RadiographState::positionText() const {
    return zelt::numbers::integer(shownPosition(0) + 1) + " of " + zelt::numbers::integer(std::int64_t(files.size()));
}

}  // namespace zeltara

#pragma once

#include <cstdint>
#include <optional>

namespace zeltara {

// A zoom command an owner sends to its image canvases. A canvas carries out each id once; the
// owner sends a new command by increasing the id. With a pane set, only the active canvas zooms
// (every canvas still fits).
struct CanvasCommand {
    enum class Kind { fit, actual, zoomIn, zoomOut };

    std::int64_t id = 0;
    Kind kind = Kind::fit;
    std::optional<std::int64_t> pane;

    // The command that follows this one.
    CanvasCommand next(Kind nextKind, std::optional<std::int64_t> nextPane = std::nullopt) const {
        return CanvasCommand{id + 1, nextKind, nextPane};
    }

    bool operator==(const CanvasCommand&) const = default;
};

// The keys a canvas hands to its owner instead of acting on them.
enum class CanvasKey { next, previous, invert };

}  // namespace zeltara

#pragma once

#include <optional>
#include <string>

namespace zeltara {

// One view mode of an imaging study as its card shows it. `thumbnail` is relative to the
// Medical folder.
struct ModeCard {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string icon;
    std::optional<std::string> thumbnail;
    bool is3D = false;
    bool operator==(const ModeCard&) const = default;
};

}  // namespace zeltara

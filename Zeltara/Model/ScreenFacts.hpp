#pragma once

#include <map>
#include <vector>

#include "Zeltara/Model/SidebarItem.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"

namespace zeltara {

// What the model needs to know of the screens. The shell's screen table, which also holds the
// screens' views, tells the model once its window exists; without a window there is nothing
// to build in the background and no period to step. Plain data, main thread only.
struct ScreenFacts {
    // The screens in the order they are offered for navigation; the timed tour follows it.
    std::vector<SidebarItem> navigation;
    // The order in which screens are built in the background after the library opens.
    std::vector<SidebarItem> prewarm;
    // The stored period of each screen that has one, which "Shorter Time Period" and "Longer
    // Time Period" step.
    std::map<SidebarItem, DefaultsKey> periods;
};

}  // namespace zeltara

/*
 * Turns a screen into its raw id by indexing with the enum value, and back by a linear search.
 */
#include "Zeltara/Model/SidebarItem.hpp"

namespace zeltara {
namespace {

// Must keep the order of the enum and allSidebarItems: activity is 6, as is its id here.
constexpr std::array<std::string_view, 10> rawIDs{"dashboard", "ask",      "timeline", "documents", "search",
                                                  "labs",      "activity", "clinical", "imaging",   "processing"};

}  // namespace

std::string_view rawID(SidebarItem item) { return rawIDs[static_cast<std::size_t>(item)]; }

std::optional<SidebarItem> sidebarItem(std::string_view rawID) {
    if (rawID == "health") return SidebarItem::activity;
    for (std::size_t i = 0; i < rawIDs.size(); ++i) {
        if (rawIDs[i] == rawID) return allSidebarItems[i];
    }
    return std::nullopt;
}

}  // namespace zeltara

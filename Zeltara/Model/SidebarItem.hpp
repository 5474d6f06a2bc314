#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zeltara {

// The ten screens of the main window, by their stored raw ids.
enum class SidebarItem { dashboard, ask, timeline, documents, search, labs, activity, clinical, imaging, processing };

inline constexpr std::array<SidebarItem, 10> allSidebarItems{
    SidebarItem::dashboard, SidebarItem::ask,      SidebarItem::timeline, SidebarItem::documents,
    SidebarItem::search,    SidebarItem::labs,     SidebarItem::activity, SidebarItem::clinical,
    SidebarItem::imaging,   SidebarItem::processing};

std::string_view rawID(SidebarItem item);
// The screen of a stored or requested raw id; "health" is the former name of "activity".
std::optional<SidebarItem> sidebarItem(std::string_view rawID);

}  // namespace zeltara

#pragma once

#include <array>
#include <string_view>

#include "Zeltara/Model/SidebarItem.hpp"

namespace zeltara {

// What the user sees of each screen: its title and the symbol name of its icon.
std::string_view screenTitle(SidebarItem item);
std::string_view screenIcon(SidebarItem item);

// The order in which screens are offered for navigation (menu, palette): the health screens
// before the record screens, unlike the declaration order.
inline constexpr std::array<SidebarItem, 10> orderedScreens{
    SidebarItem::dashboard, SidebarItem::ask,       SidebarItem::timeline, SidebarItem::labs,
    SidebarItem::activity,  SidebarItem::clinical,  SidebarItem::documents, SidebarItem::search,
    SidebarItem::imaging,   SidebarItem::processing};

}  // namespace zeltara

/*
 * Looks up a screen's title and icon name in a constant array, using the enum value as the index.
 */
#include "Zeltara/Shell/ScreenInfo.hpp"

namespace zeltara {
namespace {

struct Info {
    std::string_view title;
    std::string_view icon;
};

// In declaration order of SidebarItem.
constexpr std::array<Info, 10> infos{{
    {"Dashboard", "square.grid.2x2"},
    {"Ask", "bubble.left.and.text.bubble.right"},
    {"Timeline", "calendar.day.timeline.left"},
    {"Documents", "doc.text"},
    {"Search", "magnifyingglass"},
    {"Labs & Vitals", "chart.xyaxis.line"},
    {"Activity", "figure.walk"},
    {"Conditions & Meds", "cross.case"},
    {"Imaging", "rotate.3d"},
    {"Inbox & Processing", "tray.and.arrow.down"},
}};

}  // namespace

// The index is not checked, so the array needs one entry per enum value in the same order. Value 0
// gives "Dashboard", for example. The returned view points at a literal and stays valid for the
// whole run.
std::string_view screenTitle(SidebarItem item) { return infos[static_cast<std::size_t>(item)].title; }
std::string_view screenIcon(SidebarItem item) { return infos[static_cast<std::size_t>(item)].icon; }

}  // namespace zeltara

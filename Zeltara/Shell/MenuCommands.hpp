#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/Model/SidebarItem.hpp"

namespace zeltara {

enum class MenuAction {
    about,
    checkForUpdates,
    welcome,
    settings,
    quit,
    backUp,
    restore,
    scan,
    processPending,
    importMail,
    dataQuality,
    visitSummary,
    jumpTo,
    find,
    voice,
    shorterPeriod,
    longerPeriod,
    showScreen,
};

// One command of the menu bar. `shortcut` is in Qt's portable text ("Ctrl+Shift+B"); the menu
// shows it in the native text. `separatorBefore` starts a new group within the menu.
struct MenuCommand {
    std::string menu;  // "File", "View" or "Help"
    std::string title;
    std::string shortcut;
    MenuAction action = MenuAction::about;
    std::optional<SidebarItem> screen;  // for showScreen
    bool separatorBefore = false;

    bool operator==(const MenuCommand&) const = default;
};

// Every command in menu order. Without an updater there is no "Check for Updates…".
std::vector<MenuCommand> menuCommands(bool hasUpdater);
// The sheet or window a command opens ("backup", "mailImport", ...), or none.
std::optional<std::string> menuCommandSheet(MenuAction action);
// Every command is enabled, except "Check for Updates…" until the updater allows a check and
// a command whose sheet or window is not among `sheets` (the window's available sheets).
bool menuCommandEnabled(MenuAction action, bool updaterCanCheck, const std::set<std::string>& sheets);

// The screen "Find in This Screen" shows: the selection when it has a search field of its
// own, otherwise Search.
SidebarItem findTarget(std::optional<SidebarItem> selection);

}  // namespace zeltara

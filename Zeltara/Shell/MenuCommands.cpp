/*
 * Describes the menu bar as plain data, with the rules that go with it. menuCommands lists the
 * rows, and menuCommandEnabled asks menuCommandSheet which sheet an action needs before looking
 * for it among those available. findTarget picks the screen for the find command. The functions
 * keep no state and touch no widgets.
 */
#include "Zeltara/Shell/MenuCommands.hpp"

#include "Zeltara/Shell/ScreenTable.hpp"

namespace zeltara {

std::vector<MenuCommand> menuCommands(bool hasUpdater) {
    // Linux has no application menu: its items join the File and Help menus.
    std::vector<MenuCommand> commands{
        {"File", "Scan Medical Folder", "Ctrl+R", MenuAction::scan},
        {"File", "Process Pending Documents", "Ctrl+Shift+P", MenuAction::processPending},
        {"File", "Import from Mail…", "Ctrl+Shift+M", MenuAction::importMail},
        {"File", "Data Quality…", "", MenuAction::dataQuality},
        {"File", "Doctor Visit Summary…", "Ctrl+Shift+D", MenuAction::visitSummary, std::nullopt, true},
        {"File", "Jump to…", "Ctrl+K", MenuAction::jumpTo},
        {"File", "Find in This Screen", "Ctrl+F", MenuAction::find},
        {"File", "Start or End Voice Conversation", "Ctrl+Shift+V", MenuAction::voice},
        {"File", "Back Up…", "Ctrl+Shift+B", MenuAction::backUp, std::nullopt, true},
        {"File", "Restore from Backup…", "", MenuAction::restore},
        {"File", "Settings…", "Ctrl+,", MenuAction::settings, std::nullopt, true},
        {"File", "Quit Zelt", "Ctrl+Q", MenuAction::quit},
        {"View", "Shorter Time Period", "Ctrl+[", MenuAction::shorterPeriod},
        {"View", "Longer Time Period", "Ctrl+]", MenuAction::longerPeriod},
    };
    const auto screens = screenTable();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        // The digit follows the row's place in the screen table: the first screen gets Ctrl+1, the
        // ninth Ctrl+9 and the tenth, by the remainder, Ctrl+0. Only the first starts a new group,
        // below the time period commands.
        commands.push_back({"View", std::string(screens[i].title), "Ctrl+" + std::to_string((i + 1) % 10),
                            MenuAction::showScreen, screens[i].item, i == 0});
    }
    commands.push_back({"Help", "Welcome to Zelt…", "", MenuAction::welcome});
    if (hasUpdater) commands.push_back({"Help", "Check for Updates…", "", MenuAction::checkForUpdates});
    commands.push_back({"Help", "About Zelt", "", MenuAction::about, std::nullopt, true});
    return commands;
}

std::optional<std::string> menuCommandSheet(MenuAction action) {
    switch (action) {
        case MenuAction::backUp:
        case MenuAction::restore:
            return "backup";
        case MenuAction::importMail:
            return "mailImport";
        case MenuAction::dataQuality:
            return "dataQuality";
        case MenuAction::visitSummary:
            return "visitSummary";
        case MenuAction::settings:
            return "settings";
        // No sheet means always enabled in menuCommandEnabled, so a new action that opens a sheet
        // needs its own case here.
        default:
            return std::nullopt;
    }
}

bool menuCommandEnabled(MenuAction action, bool updaterCanCheck, const std::set<std::string>& sheets) {
    // Decided before the lookup, which has no sheet for this action and would report it as
    // enabled.
    if (action == MenuAction::checkForUpdates) return updaterCanCheck;
    const auto sheet = menuCommandSheet(action);
    return !sheet || sheets.count(*sheet) > 0;
}

SidebarItem findTarget(std::optional<SidebarItem> selection) {
    // The selection is tested first because screenRow needs a screen to look up.
    return selection && screenRow(*selection).findField ? *selection : SidebarItem::search;
}

}  // namespace zeltara

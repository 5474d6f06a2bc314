/*
 * Checks the list that menuCommands builds and the rules around it: whether a command is enabled,
 * which sheet it opens and where Find goes. Each test builds its own list, with or without the
 * updater command, and mostly looks entries up by visible title, then asks the rules about the
 * entry's action. A set of sheet names stands for what the window can show: allSheets for a full
 * window, an empty set for one that offers none.
 */
#include <gtest/gtest.h>

#include <QKeySequence>

#include <algorithm>

#include "Zeltara/Shell/MenuCommands.hpp"

namespace {

using zeltara::MenuAction;
using zeltara::MenuCommand;
using zeltara::SidebarItem;

// Every sheet and window the commands open.
const std::set<std::string> allSheets{"backup", "mailImport", "dataQuality", "visitSummary", "settings"};

// The reference points into `commands`, so the list must outlive it; the tests keep theirs in a
// local variable. An unknown title throws, which gtest reports as a failure of that test, so a
// renamed command shows up here with its old title in the message.
const MenuCommand& find(const std::vector<MenuCommand>& commands, const std::string& title) {
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const MenuCommand& c) { return c.title == title; });
    if (found == commands.end()) throw std::runtime_error("no command " + title);
    return *found;
}

TEST(MenuCommands, TitlesShortcutsAndMenus) {
    const auto commands = zeltara::menuCommands(false);
    struct Row {
        const char* title;
        const char* menu;
        const char* shortcut;
    };
    // An empty shortcut asserts that the command has none, not that it is left unchecked.
    const Row rows[]{
        {"About Zelt", "Help", ""},
        {"Welcome to Zelt…", "Help", ""},
        {"Settings…", "File", "Ctrl+,"},
        {"Quit Zelt", "File", "Ctrl+Q"},
        {"Back Up…", "File", "Ctrl+Shift+B"},
        {"Restore from Backup…", "File", ""},
        {"Scan Medical Folder", "File", "Ctrl+R"},
        {"Process Pending Documents", "File", "Ctrl+Shift+P"},
        {"Import from Mail…", "File", "Ctrl+Shift+M"},
        {"Data Quality…", "File", ""},
        {"Doctor Visit Summary…", "File", "Ctrl+Shift+D"},
        {"Jump to…", "File", "Ctrl+K"},
        {"Find in This Screen", "File", "Ctrl+F"},
        {"Start or End Voice Conversation", "File", "Ctrl+Shift+V"},
        {"Shorter Time Period", "View", "Ctrl+["},
        {"Longer Time Period", "View", "Ctrl+]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        const MenuCommand& command = find(commands, row.title);
        EXPECT_EQ(command.menu, row.menu);
        EXPECT_EQ(command.shortcut, row.shortcut);
        // The false means the updater allows no check now; none of these commands may depend on
        // that.
        EXPECT_TRUE(zeltara::menuCommandEnabled(command.action, false, allSheets));
    }
    // Shown in Qt's native text, and a valid single key.
    const QKeySequence backUp(QString::fromStdString(find(commands, "Back Up…").shortcut), QKeySequence::PortableText);
    // count is the number of key combinations in the sequence: "Ctrl+K, Ctrl+B" would give 2 and
    // an empty text 0.
    EXPECT_EQ(backUp.count(), 1);
    // Holds where Qt's native text equals the portable one; macOS would show modifier symbols
    // instead.
    EXPECT_EQ(backUp.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Shift+B"));
    EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+["), QKeySequence::PortableText).count(), 1);
}

TEST(MenuCommands, ScreenCommandsInNavigationOrderWithDigits) {
    const auto commands = zeltara::menuCommands(false);
    std::vector<MenuCommand> screens;
    // copy_if keeps the order of the list, so comparing by index below also checks the order of
    // the screens.
    std::copy_if(commands.begin(), commands.end(), std::back_inserter(screens),
                 [](const MenuCommand& c) { return c.action == MenuAction::showScreen; });
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Dashboard", "Ctrl+1"},     {"Ask", "Ctrl+2"},      {"Timeline", "Ctrl+3"},
        {"Labs & Vitals", "Ctrl+4"}, {"Activity", "Ctrl+5"}, {"Conditions & Meds", "Ctrl+6"},
        {"Documents", "Ctrl+7"},     {"Search", "Ctrl+8"},   {"Imaging", "Ctrl+9"},
        {"Inbox & Processing", "Ctrl+0"}};
    // Must stop the test on a mismatch: the loop indexes `expected` by the size of `screens`, and
    // the lines after it read entries 3 and 9.
    ASSERT_EQ(screens.size(), expected.size());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        EXPECT_EQ(screens[i].title, expected[i].first);
        EXPECT_EQ(screens[i].shortcut, expected[i].second);
        EXPECT_EQ(screens[i].menu, "View");
    }
    // Titles and enum names differ here, so the target is checked apart from the title: "Labs &
    // Vitals" is `labs`, "Inbox & Processing" is `processing`.
    EXPECT_EQ(screens[3].screen, SidebarItem::labs);
    EXPECT_EQ(screens[9].screen, SidebarItem::processing);
    EXPECT_TRUE(screens[0].separatorBefore);
}

TEST(MenuCommands, UpdatesOnlyWithAnUpdaterAndEnabledWhenItAllows) {
    const auto without = zeltara::menuCommands(false);
    EXPECT_TRUE(std::none_of(without.begin(), without.end(),
                             [](const MenuCommand& c) { return c.action == MenuAction::checkForUpdates; }));
    const auto with = zeltara::menuCommands(true);
    EXPECT_EQ(find(with, "Check for Updates…").action, MenuAction::checkForUpdates);
    // For this action only the updater's flag counts: all sheets do not enable it, and no sheets
    // do not disable it.
    EXPECT_FALSE(zeltara::menuCommandEnabled(MenuAction::checkForUpdates, false, allSheets));
    EXPECT_TRUE(zeltara::menuCommandEnabled(MenuAction::checkForUpdates, true, {}));
    // Every shortcut is used once.
    std::set<std::string> shortcuts;
    for (const MenuCommand& command : with) {
        // Several commands have no shortcut, and their empty texts would otherwise count as
        // duplicates.
        if (!command.shortcut.empty()) {
            EXPECT_TRUE(shortcuts.insert(command.shortcut).second) << command.shortcut;
        }
    }
}

TEST(MenuCommands, ACommandWhoseSheetIsMissingIsDisabled) {
    // Backing up and restoring share one sheet, so both depend on the same name.
    const std::pair<const char*, const char*> sheets[]{
        {"Back Up…", "backup"},          {"Restore from Backup…", "backup"}, {"Import from Mail…", "mailImport"},
        {"Data Quality…", "dataQuality"}, {"Doctor Visit Summary…", "visitSummary"}, {"Settings…", "settings"}};
    const auto commands = zeltara::menuCommands(false);
    for (const auto& [title, sheet] : sheets) {
        const MenuAction action = find(commands, title).action;
        EXPECT_EQ(zeltara::menuCommandSheet(action), sheet) << title;
        EXPECT_FALSE(zeltara::menuCommandEnabled(action, false, {})) << title;
        // The command's own sheet is enough; no other has to be there.
        EXPECT_TRUE(zeltara::menuCommandEnabled(action, false, {sheet})) << title;
    }
    // The others open nothing of their own and are always enabled.
    for (const char* title : {"Scan Medical Folder", "Jump to…", "Find in This Screen", "Quit Zelt", "About Zelt"}) {
        EXPECT_TRUE(zeltara::menuCommandEnabled(find(commands, title).action, false, {})) << title;
    }
}

TEST(MenuCommands, FindStaysOnScreensWithASearchField) {
    // No selection at all, and the screens without a search field, lead to Search; the remaining
    // screens are their own target, so Find does not take the user away from them.
    const std::pair<std::optional<SidebarItem>, SidebarItem> cases[]{
        {std::nullopt, SidebarItem::search},          {SidebarItem::dashboard, SidebarItem::search},
        {SidebarItem::ask, SidebarItem::search},      {SidebarItem::imaging, SidebarItem::search},
        {SidebarItem::processing, SidebarItem::search}, {SidebarItem::timeline, SidebarItem::timeline},
        {SidebarItem::documents, SidebarItem::documents}, {SidebarItem::labs, SidebarItem::labs},
        {SidebarItem::activity, SidebarItem::activity}, {SidebarItem::clinical, SidebarItem::clinical},
        {SidebarItem::search, SidebarItem::search}};
    for (const auto& [selection, target] : cases) EXPECT_EQ(zeltara::findTarget(selection), target);
}

}  // namespace

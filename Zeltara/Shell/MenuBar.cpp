/*
 * Builds the File, View and Help menus from the command table and turns each chosen entry into a
 * change on the model. installMenus makes one action per table row and connects it to perform,
 * which sets a model value or calls a model method; only About is shown directly from here.
 * Whether an action is enabled follows model.availableSheets, read once at the end of the setup
 * and again on each change. The connections hold the model and the window by reference, so the
 * model must live as long as the actions can fire.
 */
#include "Zeltara/Shell/MenuBar.hpp"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>

#include <map>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Shell/AboutDialog.hpp"
#include "Zeltara/Shell/MenuCommands.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

void perform(const MenuCommand& command, AppModel& model, QMainWindow& window) {
    Conversation& chat = model.conversation();
    switch (command.action) {
        case MenuAction::about:
            showAbout(&window);
            break;
        case MenuAction::checkForUpdates:
            break;  // no updater on this platform
        case MenuAction::welcome:
            // The step is set before the flag, so whatever reacts to showWelcome already finds
            // step 0.
            model.welcomeStartStep = 0;
            model.showWelcome = true;
            break;
        case MenuAction::settings: {
            // Settings is a window of its own: asked for while open, it comes to the front.
            const auto* sheets = window.findChild<SheetPresenter*>();
            // With no presenter, or no settings sheet open, nothing is raised and the flag below
            // does the opening.
            if (QDialog* open = sheets ? sheets->sheet("settings") : nullptr) {
                open->raise();
                open->activateWindow();
            }
            model.showSettings = true;
            break;
        }
        case MenuAction::quit:
            model.quitNow();
            break;
        case MenuAction::backUp:
        case MenuAction::restore:
            // Both commands share one sheet and differ only in its tab, which is chosen before the
            // sheet is asked for.
            model.backupTab = std::string(command.action == MenuAction::backUp ? "backup" : "restore");
            model.showBackupSheet = true;
            break;
        case MenuAction::scan:
            model.scan();
            break;
        case MenuAction::processPending:
            model.processPending();
            break;
        case MenuAction::importMail:
            model.showMailImport = true;
            break;
        case MenuAction::dataQuality:
            model.showDataQuality = true;
            break;
        case MenuAction::visitSummary:
            model.showVisitSummary = true;
            break;
        case MenuAction::jumpTo:
            // The same key opens and closes the palette.
            model.showPalette = !model.showPalette();
            break;
        case MenuAction::find:
            model.selection = findTarget(model.selection());
            // A counter rather than a flag: a second Ctrl+F on the same screen is again a change
            // of value.
            model.focusSearchTick = model.focusSearchTick() + 1;
            break;
        case MenuAction::voice:
            if (chat.voiceActive()) {
                chat.stopVoice();
            } else {
                model.selection = SidebarItem::ask;
                chat.startVoice();
            }
            break;
        case MenuAction::shorterPeriod:
            model.stepRange(-1);
            break;
        case MenuAction::longerPeriod:
            model.stepRange(+1);
            break;
        case MenuAction::showScreen:
            model.selection = command.screen;
            break;
    }
}

}  // namespace

void installMenus(QMainWindow& window, AppModel& model) {
    QMenuBar* bar = window.menuBar();
    std::map<std::string, QMenu*> menus;
    for (const char* title : {"File", "View", "Help"}) {
        // The "&" makes the first letter the menu's mnemonic, as in Alt+F for File.
        menus[title] = bar->addMenu(QStringLiteral("&") + QString::fromLatin1(title));
    }
    std::vector<std::pair<QAction*, MenuAction>> actions;
    for (const MenuCommand& command : menuCommands(false)) {
        // at() throws for a menu name other than the three above, so a new menu has to be added
        // there first.
        QMenu* menu = menus.at(command.menu);
        if (command.separatorBefore && !menu->isEmpty()) menu->addSeparator();
        QAction* action = menu->addAction(actionTitle(command.title));
        if (!command.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(command.shortcut), QKeySequence::PortableText));
        }
        // Quit is typed anywhere in the application, in the settings window too; a sheet that
        // holds the main window still holds it back.
        if (command.action == MenuAction::quit) action->setShortcutContext(Qt::ApplicationShortcut);
        // The command is captured by copy, since the table it comes from is gone after the loop.
        QObject::connect(action, &QAction::triggered, &window,
                         [command, &model, &window] { perform(command, model, window); });
        actions.emplace_back(action, command.action);
    }
    // A command whose sheet does not exist yet is disabled rather than doing nothing.
    const auto enable = [actions, &model] {
        for (const auto& [action, kind] : actions) {
            action->setEnabled(menuCommandEnabled(kind, false, model.availableSheets()));
        }
    };
    enable();
    model.availableSheets.onChange(&window, enable);
}

}  // namespace zeltara

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QTreeWidget>

#include "Zeltara/Shell/FullDiskAccessSheet.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/MenuCommands.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/Sidebar.hpp"
#include "Zeltara/Shell/WindowSnapshot.hpp"
#include "tests/app/ShellHarness.hpp"
#include "tests/support/TempDir.hpp"

namespace {

// A menu title as the menu shows it: "&&" is an ampersand, a single "&" marks the mnemonic.
QString shown(const QString& title) {
    QString text;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] != QLatin1Char('&')) {
            text += title[i];
        } else if (i + 1 < title.size() && title[i + 1] == QLatin1Char('&')) {
            text += QLatin1Char('&');
            ++i;
        }
    }
    return text;
}

// Every command of the menu bar, by the title it shows, in menu order.
std::vector<QAction*> commands(zeltara::MainWindow& window) {
    std::vector<QAction*> found;
    for (QAction* menu : window.menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (!action->isSeparator()) found.push_back(action);
        }
    }
    return found;
}

QAction* command(zeltara::MainWindow& window, const QString& title) {
    for (QAction* action : commands(window)) {
        if (shown(action->text()) == title) return action;
    }
    ADD_FAILURE() << "no command " << title.toStdString();
    return nullptr;
}

TEST(MainWindow, SnapshotIsAPngOfTheWindowsSize) {
    zeltara::test::ShellHarness harness;
    harness.model->isOpening = false;
    zeltara::MainWindow window(*harness.model, harness.defaults);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(window.minimumSize(), QSize(1100, 700));
    zelt::test::TempDir dir;
    const QString path = QString::fromStdString((dir / "shot.png").string());
    ASSERT_TRUE(zeltara::writeWindowSnapshot(window, path));

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio());
    EXPECT_EQ(window.size(), QSize(1440, 900));
}

TEST(MainWindow, TitleMenusAndSelectionFollowTheModel) {
    zeltara::test::ShellHarness harness;
    zeltara::AppModel& model = *harness.model;
    model.isOpening = false;
    zeltara::MainWindow window(model, harness.defaults);
    model.selection = std::nullopt;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dashboard"));
    EXPECT_EQ(window.screenHost().shown(), zeltara::SidebarItem::dashboard);

    QStringList menus;
    for (QAction* action : window.menuBar()->actions()) menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Help"}));
    command(window, QStringLiteral("Inbox & Processing"))->trigger();
    EXPECT_EQ(model.selection(), zeltara::SidebarItem::processing);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Inbox & Processing"));
}

TEST(MainWindow, EveryMenuTitleShowsItsTextWithAmpersandsAsText) {
    EXPECT_EQ(shown(QStringLiteral("Labs && Vitals")), QStringLiteral("Labs & Vitals"));
    EXPECT_EQ(shown(QStringLiteral("&File")), QStringLiteral("File"));

    zeltara::test::ShellHarness harness;
    zeltara::MainWindow window(*harness.model, harness.defaults);
    const std::vector<QAction*> actions = commands(window);
    const std::vector<zeltara::MenuCommand> table = zeltara::menuCommands(false);
    ASSERT_EQ(actions.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(shown(actions[i]->text()).toStdString(), table[i].title);
    }
    QStringList view;
    for (QAction* action : window.menuBar()->actions()[1]->menu()->actions()) {
        if (!action->isSeparator()) view << shown(action->text());
    }
    EXPECT_EQ(view, (QStringList{"Shorter Time Period", "Longer Time Period", "Dashboard", "Ask", "Timeline",
                                 "Labs & Vitals", "Activity", "Conditions & Meds", "Documents", "Search", "Imaging",
                                 "Inbox & Processing"}));
}

TEST(MainWindow, CommandsOfSheetsNotBuiltYetAreDisabled) {
    zeltara::test::ShellHarness harness;
    zeltara::AppModel& model = *harness.model;
    zeltara::MainWindow window(model, harness.defaults);
    EXPECT_FALSE(command(window, QStringLiteral("Import from Mail…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Doctor Visit Summary…"))->isEnabled());
    // The backup window is built: both of its commands are on.
    EXPECT_TRUE(command(window, QStringLiteral("Back Up…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Restore from Backup…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Data Quality…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Scan Medical Folder"))->isEnabled());
    // A disabled command asks for nothing, whatever triggers it.
    command(window, QStringLiteral("Import from Mail…"))->trigger();
    EXPECT_FALSE(model.showMailImport());
    // The visit summary's sheet is built: its other ways in are on, the toolbar button and the
    // sidebar row.
    model.selection = zeltara::SidebarItem::dashboard;
    QToolButton* visitSummary = nullptr;
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral("Visit Summary")) visitSummary = button;
    }
    ASSERT_NE(visitSummary, nullptr);
    EXPECT_TRUE(visitSummary->isEnabled());
    const QList<QTreeWidgetItem*> rows =
        window.sidebar().findChild<QTreeWidget*>()->findItems(QStringLiteral("Doctor Visit Summary"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.front()->flags() & Qt::ItemIsEnabled);

    // A sheet that arrives enables its commands.
    model.availableSheets.modify([](std::set<std::string>& sheets) { sheets.insert("backup"); });
    EXPECT_TRUE(command(window, QStringLiteral("Back Up…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Restore from Backup…"))->isEnabled());
    EXPECT_FALSE(command(window, QStringLiteral("Import from Mail…"))->isEnabled());
}

TEST(MainWindow, AccessSheetWaitsForThePendingAlert) {
    zeltara::test::ShellHarness harness;
    zeltara::AppModel& model = *harness.model;
    model.isOpening = false;
    model.showFullDiskAccessPrompt = true;
    model.alertMessage = std::string("The file is gone.");
    zeltara::MainWindow window(model, harness.defaults);
    window.show();
    QApplication::processEvents();
    auto* alert = window.findChild<QMessageBox*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Couldn't complete that"));
    EXPECT_EQ(alert->text(), QStringLiteral("The file is gone."));
    EXPECT_EQ(window.findChild<zeltara::FullDiskAccessSheet*>(), nullptr);

    alert->reject();
    QApplication::processEvents();
    EXPECT_EQ(model.alertMessage(), std::nullopt);
    auto* sheet = window.findChild<zeltara::FullDiskAccessSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();  // Escape, "Not Now"
    EXPECT_FALSE(model.showFullDiskAccessPrompt());
    EXPECT_FALSE(harness.defaults.boolean("fullDiskAccessPromptDismissed"));
}

TEST(Sidebar, InboxCountsOnlyDocumentsWaitingForProcessing) {
    std::vector<zeltara::DocRow> documents;
    using zelt::IndexStatus;
    for (IndexStatus status : {IndexStatus::new_, IndexStatus::failed, IndexStatus::processing, IndexStatus::locked,
                               IndexStatus::unsupported, IndexStatus::processed}) {
        zeltara::DocRow row;
        row.status = status;
        documents.push_back(row);
    }
    EXPECT_EQ(zeltara::Sidebar::inboxCount(documents, 2), 5);
    EXPECT_EQ(zeltara::Sidebar::inboxCount({}, 0), 0);

    zeltara::test::ShellHarness harness;
    zeltara::Sidebar sidebar(*harness.model);
    EXPECT_EQ(sidebar.inboxBadge(), QString());
    harness.model->documents = documents;
    EXPECT_EQ(sidebar.inboxBadge(), QStringLiteral("3"));
}

}  // namespace

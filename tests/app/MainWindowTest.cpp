#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QMenuBar>
#include <QMessageBox>

#include "Zeltara/Shell/FullDiskAccessSheet.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/Sidebar.hpp"
#include "Zeltara/Shell/WindowSnapshot.hpp"
#include "tests/app/ShellHarness.hpp"
#include "tests/support/TempDir.hpp"

namespace {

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
    for (QAction* menu : window.menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == QStringLiteral("Inbox & Processing")) action->trigger();
        }
    }
    EXPECT_EQ(model.selection(), zeltara::SidebarItem::processing);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Inbox & Processing"));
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

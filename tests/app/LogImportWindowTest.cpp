// A log of readings kept as delimited text that processing has read as a document is still
// imported as readings, from its document's banner and from its menu in the Documents list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/DocumentStatus.hpp"
#include "Zeltara/DocumentDetail/DocumentBanner.hpp"
#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/DocumentDetail/StatusBanner.hpp"
#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/TableImport/TableImportSheet.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

using documents::DocumentsScreen;
using tableimport::TableImportSheet;

// The main window on a library of one blood-pressure log that a processing run has read.
struct ProcessedLogWindow {
    // Members are destroyed in reverse order, so the window goes before the harness that owns the
    // model and defaults it was built on. Keep the harness declared first.
    Harness harness;
    // Empty means the setup failed. A test checks this before anything else, because the window
    // stays null when the library did not settle on exactly one document.
    std::string id;
    std::unique_ptr<MainWindow> window;

    // The ASSERT macros cannot be used in a constructor, so a failed step shows as an empty id
    // rather than ending the test here.
    ProcessedLogWindow() {
        // Two rows, each with a pressure pair and a pulse: 2 × (2 + 1) = 6 readings, the number
        // the import reports at the end.
        harness.put("Measurements/Tlak.csv", "Date;BP;Pulse\n2024-03-01;120/80;70\n2024-03-02;126/80;72\n");
        AppModel& model = harness.startAndSettle();
        if (model.documents().size() != 1) return;
        id = model.documents().front().id;
        auto record = *model.library()->loadRecord(id);
        // No processing runs here: the status is written into the record by hand. The order
        // matters, as indexing is given only the id and so needs the record saved first, and the
        // reload then brings the new status into the model's list.
        record.status = zelt::DocumentStatus::processed;
        model.library()->saveRecord(record);
        model.library()->index(id);
        model.reload();
        if (!waitUntil([&] { return model.documents().front().status == zelt::IndexStatus::processed; })) id.clear();
        window = std::make_unique<MainWindow>(model, *harness.defaults);
        window->resize(1366, 768);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    AppModel& model() const { return *harness.model; }
    DocumentsScreen& documents() const {
        return *static_cast<DocumentsScreen*>(window->screenHost().screenView(SidebarItem::documents));
    }
    // Looks the button up afresh on each call and gives null while there is no banner or no
    // visible button, so it can be polled while the pane loads.
    QPushButton* bannerImport() const {
        StatusBanner* banner = documents().detailPane()->banner();
        if (!banner) return nullptr;
        for (QPushButton* button : banner->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Import…") && button->isVisible()) return button;
        return nullptr;
    }
    // Joins the text of all the banner's labels, hidden ones too, so comparing it with one message
    // also shows that no other label holds text.
    QString bannerText() const {
        QString text;
        if (StatusBanner* banner = documents().detailPane()->banner())
            for (const QLabel* label : banner->findChildren<QLabel*>()) text += label->text();
        return text;
    }
    // The menu a right click on the log's row in the list opens.
    QMenu* rowMenu() const {
        QTableView& table = *documents().table();
        // Row 0 is the log, the library's only document. The rectangle is in viewport coordinates,
        // which is why the event goes to the viewport and not to the table.
        const QRect row = table.visualRect(table.model()->index(0, 0));
        QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(), table.viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(table.viewport(), &click);
        QMenu* shown = nullptr;
        // The menu is a top-level widget, so it is sought among those of the application. A
        // timeout is not reported here: the caller gets null.
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) shown = menu;
            return shown != nullptr;
        });
        return shown;
    }
    // Null both when no such sheet is open and when it is of another type, so it serves to wait
    // for opening and for closing.
    TableImportSheet* sheet() const {
        return dynamic_cast<TableImportSheet*>(window->sheets().sheet("tableImport"));
    }
};

QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->text() == title) return action;
    return nullptr;
}

// Imports the log through the sheet the window shows, as the user confirms it.
void importThroughTheSheet(const ProcessedLogWindow& w) {
    ASSERT_TRUE(waitUntil([&] { return w.sheet() != nullptr; }));
    TableImportSheet& sheet = *w.sheet();
    // What the sheet found in the file is looked at only once it has stopped being busy.
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    ASSERT_TRUE(sheet.log()) << sheet.error().value_or("");
    QTest::mouseClick(&sheet.importControl(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.done().has_value(); })) << sheet.error().value_or("");
    EXPECT_EQ(*sheet.done(), "Imported 6 readings.");
}

// Follows one document through both ways in: the banner offers the import, the list's menu carries
// it out, and the changed banner then offers it again.
TEST(LogImportWindow, AProcessedLogIsOfferedTheImportInItsBannerAndItsMenu) {
    ProcessedLogWindow w;
    ASSERT_FALSE(w.id.empty());
    AppModel& model = w.model();
    model.open(w.id);
    DocumentDetailPane& pane = *w.documents().detailPane();
    ASSERT_TRUE(waitUntil([&] { return pane.isLoaded() && w.bannerImport() != nullptr; })) << w.bannerText().toStdString();
    EXPECT_EQ(w.bannerText(), QString::fromUtf8(banner::logImportReadText.data()));

    // The list's menu offers it too; the import it opens works.
    QMenu* menu = w.rowMenu();
    ASSERT_NE(menu, nullptr);
    QAction* import = actionTitled(*menu, QStringLiteral("Import…"));
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isEnabled());
    // The action's rectangle is relative to the menu, as the click position must be. Clicking
    // instead of triggering the action takes the path of a real user.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(import).center());
    importThroughTheSheet(w);
    w.sheet()->reject();
    // Waits for the window and the model both to let go of the sheet, so that the sheet seen later
    // can only be a newly opened one.
    ASSERT_TRUE(waitUntil([&] { return w.sheet() == nullptr && model.tableImportDoc() == std::nullopt; }));
    ASSERT_TRUE(waitUntil([&] { return w.bannerText() == QString::fromUtf8(banner::importedLogText.data()); }))
        << w.bannerText().toStdString();

    // Imported, it is read again from its banner (a changed file gives what it holds now).
    QPushButton* again = nullptr;
    // Fetched again, as the button found before the import may not have outlived the change of
    // banner.
    ASSERT_TRUE(waitUntil([&] { return (again = w.bannerImport()) != nullptr; }));
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.sheet() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !w.sheet()->busy(); }));
    // The second pass stops once the file is recognised as a log again; the sheet is then closed
    // without importing.
    EXPECT_TRUE(w.sheet()->log()) << w.sheet()->error().value_or("");
    w.sheet()->reject();
}

}  // namespace
}  // namespace zeltara::test

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QStackedWidget>
#include <QTableView>

#include <memory>

#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/DocumentDetail/StatusBanner.hpp"
#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Shell/Sidebar.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/FakeSecretStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace zeltara::test {
namespace {

using documents::DocumentsScreen;

// The main window, shown and active on the Search screen, on a library of two letters. The
// Documents screen is either built in the background as after every start, or not yet built.
struct LettersWindow {
    Harness harness;
    std::unique_ptr<MainWindow> window;

    explicit LettersWindow(bool prewarmed) : harness(prewarmed ? Arguments{} : Arguments{{"noPrewarm", "1"}}) {
        harness.put("Letters/2023 knee.txt", "Knee letter\n");
        harness.put("Letters/2024 heart.txt", "Heart letter\n");
        AppModel& model = harness.startAndSettle();
        model.selection = SidebarItem::search;
        window = std::make_unique<MainWindow>(model, *harness.defaults);
        window->resize(1350, 720);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([this] { return QApplication::activeWindow() == window.get(); }));
        if (prewarmed) {
            EXPECT_TRUE(waitUntil([this] { return documents() && documents()->isHidden(); }));
        }
    }

    AppModel& model() const { return *harness.model; }

    std::string idOf(const std::string& filename) const {
        for (const DocRow& row : model().documents()) {
            if (row.filename == filename) return row.id;
        }
        ADD_FAILURE() << filename;
        return {};
    }

    DocumentsScreen* documents() const {
        return static_cast<DocumentsScreen*>(window->screenHost().screenView(SidebarItem::documents));
    }
};

TEST(OpenDocument, TheFirstOpenShowsTheDocumentAtItsPageWhetherTheScreenWasBuiltOrNot) {
    for (const bool prewarmed : {false, true}) {
        SCOPED_TRACE(prewarmed ? "built in the background" : "built by the open");
        LettersWindow fixture(prewarmed);
        const std::string id = fixture.idOf("2023 knee.txt");
        fixture.model().open(id, 3);
        DocumentsScreen* screen = fixture.documents();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isVisible());
        ASSERT_TRUE(waitUntil([&] { return screen->detailPane()->isLoaded(); }));
        QApplication::processEvents();
        EXPECT_EQ(fixture.model().selectedDocIDs(), std::set<std::string>{id});
        EXPECT_EQ(screen->rightSide()->currentWidget(), screen->detailPane());
        EXPECT_EQ(screen->detailPane()->documentID(), id);
        EXPECT_EQ(screen->detailPane()->page(), 3);
        EXPECT_FALSE(fixture.model().requestedPage().has_value());
    }
}

TEST(OpenDocument, TheListTakesTheFocusAfterAnOpenAndASheetGivesItBack) {
    LettersWindow fixture(true);
    AppModel& model = fixture.model();
    // The user came through the sidebar, where Down and Up would switch screens.
    auto* sidebar = fixture.window->sidebar().findChild<QTreeWidget*>();
    ASSERT_NE(sidebar, nullptr);
    sidebar->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), sidebar);
    model.open(fixture.idOf("2024 heart.txt"));
    DocumentsScreen* screen = fixture.documents();
    EXPECT_EQ(QApplication::focusWidget(), screen->table());

    // A sheet over the window takes the keyboard while open and gives it back when it closes,
    // whether the user closed it or its request ended.
    const auto sheetOpen = [&] {
        return waitUntil([&] { return fixture.window->sheets().sheet("quickLook") != nullptr; });
    };
    const std::filesystem::path file = fixture.harness.root / "Letters/2024 heart.txt";
    model.quickLookURL = file;
    ASSERT_TRUE(sheetOpen());
    fixture.window->sheets().sheet("quickLook")->reject();
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->table(); }));

    screen->searchField()->lineEdit()->setFocus();
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, screen->table());
    model.quickLookURL = file;
    ASSERT_TRUE(sheetOpen());
    model.quickLookURL = std::nullopt;
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
}

// Shows the main window (made on the Inbox), clicks the locked PDF's "Unlock…", types the password
// into what then has the focus (the document's password field) and presses Return, as the user
// does; `unlocked` is the pane that shows the unlocked PDF, or null where a step failed.
void unlockThroughTheInbox(MainWindow& window, const QString& password, DocumentDetailPane*& unlocked) {
    unlocked = nullptr;
    window.resize(1366, 768);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    QWidget* inbox = window.screenHost().screenView(SidebarItem::processing);
    ASSERT_NE(inbox, nullptr);
    QPushButton* unlock = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        unlock = inbox->findChild<QPushButton*>(QStringLiteral("row-Unlock…"));
        return unlock && unlock->isVisible();
    }));
    QTest::mouseClick(unlock, Qt::LeftButton);
    auto* screen = static_cast<DocumentsScreen*>(window.screenHost().screenView(SidebarItem::documents));
    ASSERT_NE(screen, nullptr);
    DocumentDetailPane& pane = *screen->detailPane();
    ASSERT_NE(pane.banner(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), pane.banner()->passwordField());
    QTest::keyClicks(QApplication::focusWidget(), password);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return pane.hasPDF() && pane.bannerKind() == BannerKind::unlocked; }));
    unlocked = &pane;
}

// Unlock… in the Inbox goes to the document's password field: what the user types next is the
// password, and Return opens the PDF with it (not the file in another program).
TEST(OpenDocument, UnlockInTheInboxTakesTheTypingToThePasswordField) {
    zelt::test::ScopedEnvironment environment;
    Harness harness;
    environment.set("XDG_CONFIG_HOME", (harness.dir / "config").string());
    environment.set("Zelt_NO_KEYCHAIN", "1");
    ASSERT_FALSE(startWithALockedPDF(harness).empty());
    AppModel& model = *harness.model;
    model.selection = SidebarItem::processing;
    MainWindow window(model, *harness.defaults);
    DocumentDetailPane* unlocked = nullptr;
    unlockThroughTheInbox(window, QStringLiteral("sesame"), unlocked);
    ASSERT_NE(unlocked, nullptr);
    DocumentDetailPane& pane = *unlocked;
    EXPECT_EQ(pane.preview(), pane::Preview::pdf);
    EXPECT_EQ(model.settings().pdfPasswords, std::vector<std::string>{"sesame"});
}

// With the key only in OPENAI_API_KEY, the password typed after Unlock… in the Inbox is saved,
// the environment's key is not: not in the keyring where one answers, not in the settings
// file, so the next start takes whatever key the environment has then.
TEST(OpenDocument, UnlockingSavesThePasswordButNeverTheEnvironmentsKey) {
    for (const bool keyring : {true, false}) {
        SCOPED_TRACE(keyring ? "with a keyring" : "without a keyring");
        zelt::test::ScopedEnvironment environment;
        environment.set("OPENAI_API_KEY", "sk-from-the-environment");
        // Outlives the harness, whose jobs read and write it until it has waited for them.
        zelt::test::FakeSecretStore secrets;
        secrets.serviceAvailable = keyring;
        Harness harness;
        const std::filesystem::path support = harness.dir / "support";
        harness.env.loadSettings = [&secrets, support] { return zelt::Settings::load(support, secrets); };
        harness.env.saveSettings = [&secrets, support](const zelt::Settings& settings) {
            return settings.save(support, secrets);
        };
        ASSERT_FALSE(startWithALockedPDF(harness).empty());
        AppModel& model = *harness.model;
        ASSERT_TRUE(model.settings().keyFromEnvironment);
        model.selection = SidebarItem::processing;
        MainWindow window(model, *harness.defaults);
        DocumentDetailPane* unlocked = nullptr;
        unlockThroughTheInbox(window, QStringLiteral("sesame"), unlocked);
        ASSERT_NE(unlocked, nullptr);
        harness.settle();

        const nlohmann::json file = zelt::readJSONFile(support / "settings.json").value_or(nlohmann::json());
        ASSERT_TRUE(file.is_object()) << "the password's save wrote the settings file";
        EXPECT_FALSE(file.contains("openai_api_key")) << file.dump();
        EXPECT_EQ(secrets.stored(zelt::SecretAccount::openAIKey), std::nullopt);
        if (keyring) {
            EXPECT_EQ(secrets.stored(zelt::SecretAccount::pdfPasswords), R"(["sesame"])");
        } else {
            EXPECT_EQ(file.value("pdf_passwords", nlohmann::json()), nlohmann::json::array({"sesame"}));
        }
        // The key is still the environment's, not saved yet, as Settings says.
        EXPECT_EQ(model.settings().openaiAPIKey, "sk-from-the-environment");
        EXPECT_TRUE(model.settings().keyFromEnvironment);
        environment.set("OPENAI_API_KEY", "sk-another");
        EXPECT_EQ(zelt::Settings::load(support, secrets).openaiAPIKey, "sk-another");
    }
}

}  // namespace
}  // namespace zeltara::test

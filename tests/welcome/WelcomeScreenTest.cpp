#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Welcome/ChoiceCard.hpp"
#include "Zeltara/Welcome/WelcomeScreen.hpp"
#include "Zeltara/Welcome/WelcomeTexts.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/FakeSecretStore.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using welcome::Step;
using zelt::test::FakeModelServer;
using zelt::test::FakeSecretStore;

// A first run: no folder chosen, a sample library in the application, the folder the flow
// saves is the one the model then opens, and the settings go through `stored`.
struct FirstRun {
    Harness harness;
    fs::path saved;
    fs::path sample = harness.dir / "share" / "Sample Library";
    std::optional<zelt::Settings> stored;
    bool saveFails = false;
    fs::path picked = harness.dir / "My Health";
    fs::path exportZip = harness.dir / "Downloads" / "export.zip";
    std::vector<fs::path> opened;
    // Reads of the settings (and so of the keyring) that held up the GUI thread.
    std::atomic<int> loadsOnGuiThread{0};

    FirstRun() {
        harness.needsSetup = true;
        zelt::test::put(sample / "2024-01 Labs.txt", "Haemoglobin 140 g/L");
        zelt::test::put(exportZip, "PK export");
        harness.env.bundledSample = [this] { return std::optional(sample); };
        harness.env.saveRoot = [this](const fs::path& root) { saved = root; };
        harness.env.locate = [this] { return zelt::LibraryPaths(saved); };
        harness.env.loadSettings = [this] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++loadsOnGuiThread;
            return stored.value_or(zelt::Settings{});
        };
        harness.env.saveSettings = [this](const zelt::Settings& settings) {
            if (saveFails) throw std::runtime_error("The keyring refused the key.");
            stored = settings;
            return zelt::SecretsPlace::keyring;
        };
    }

    WelcomeScreen::Desktop desktop() {
        WelcomeScreen::Desktop desktop;
        desktop.home = harness.dir / "home";
        desktop.chooseFolder = [this](QWidget&) { return std::optional(picked); };
        desktop.chooseNewLocation = [](QWidget&, const fs::path& suggested) { return std::optional(suggested); };
        desktop.chooseExport = [this](QWidget&) { return std::optional(exportZip); };
        desktop.openFolder = [this](const fs::path& folder) { opened.push_back(folder); };
        return desktop;
    }
};

QPushButton& button(QWidget& root, const char* name) {
    auto* found = root.findChild<QPushButton*>(QLatin1String(name));
    if (!found) throw std::runtime_error(std::string("no button ") + name);
    return *found;
}

welcome::ChoiceCard& card(QWidget& root, const char* name) {
    auto* found = root.findChild<welcome::ChoiceCard*>(QLatin1String(name));
    if (!found) throw std::runtime_error(std::string("no card ") + name);
    return *found;
}

QString labelText(QWidget& root, const char* name) {
    auto* found = root.findChild<QLabel*>(QLatin1String(name));
    return found ? found->text() : QString();
}

// The text of every label under a widget, for the texts that have no name of their own.
QString allText(QWidget& root) {
    QString text;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&root)) text += label->text() + QLatin1Char('\n');
    }
    return text;
}

TEST(WelcomeScreen, TheSampleLibraryIsCopiedAndOpenedWithoutTheSourcesStep) {
    FirstRun run;
    AppModel& model = run.harness.start();
    ASSERT_TRUE(model.showWelcome());
    WelcomeScreen screen(model, run.desktop());
    EXPECT_TRUE(button(screen, "welcomeLeave").isHidden()) << "no library to go back to";
    button(screen, "welcomePrimary").click();
    ASSERT_EQ(screen.state().step, Step::folder);
    EXPECT_TRUE(allText(screen).contains(QStringLiteral("keeps what it learns in a Zelt folder inside it.")));
    EXPECT_FALSE(button(screen, "welcomePrimary").isEnabled());
    card(screen, "choice-sample").clicked();
    EXPECT_TRUE(card(screen, "choice-sample").isSelected());
    button(screen, "welcomePrimary").click();
    // The copy runs in the background while the flow waits.
    ASSERT_TRUE(waitUntil([&] { return screen.state().step == Step::key && !screen.isBusy(); }));
    const fs::path copy = run.harness.dir / "support" / "Sample Library";
    EXPECT_TRUE(fs::exists(copy / "2024-01 Labs.txt"));
    EXPECT_TRUE(allText(screen).contains(QStringLiteral("The sample library is already read")));
    EXPECT_FALSE(button(screen, "welcomeSkip").isHidden());
    button(screen, "welcomeSkip").click();
    ASSERT_EQ(screen.state().step, Step::ready);
    EXPECT_EQ(labelText(screen, "readyTitle"), QStringLiteral("The sample library is ready"));
    EXPECT_EQ(labelText(screen, "readyPath"), QString::fromStdString(copy.string()));
    button(screen, "welcomePrimary").click();
    EXPECT_FALSE(model.showWelcome());
    EXPECT_EQ(run.saved, copy);
    ASSERT_TRUE(waitUntil([&] { return model.library() && !model.isOpening(); }));
    EXPECT_EQ(model.library()->paths().root(), zelt::LibraryPaths(copy).root());
    EXPECT_FALSE(run.stored) << "skipping the key stores nothing";
    run.harness.settle();
}

TEST(WelcomeScreen, AFailedSampleCopyShowsItsMessageAndStays) {
    FirstRun run;
    fs::remove_all(run.sample);  // the application's copy is gone
    AppModel& model = run.harness.start();
    model.welcomeStartStep = 1;
    WelcomeScreen screen(model, run.desktop());
    card(screen, "choice-sample").clicked();
    button(screen, "welcomePrimary").click();
    ASSERT_TRUE(waitUntil([&] { return !screen.isBusy(); }));
    EXPECT_EQ(screen.state().step, Step::folder);
    ASSERT_TRUE(screen.state().error);
    EXPECT_TRUE(allText(screen).contains(QString::fromStdString(*screen.state().error)));
}

// The new folder the card proposes lies under the home folder: it is written from "~", as
// every other place under it is, on the card and again on the last page.
TEST(WelcomeScreen, TheNewFolderIsWrittenFromTheHomeFolder) {
    FirstRun run;
    AppModel& model = run.harness.start();
    model.welcomeStartStep = 1;
    WelcomeScreen screen(model, run.desktop());
    card(screen, "choice-new").clicked();
    EXPECT_TRUE(card(screen, "choice-new").isSelected());
    EXPECT_EQ(card(screen, "choice-new").text(),
              QStringLiteral("New folder: ~/Documents/Medical Records  ·  Click again to choose another place."));
    button(screen, "welcomePrimary").click();
    ASSERT_TRUE(waitUntil([&] { return screen.state().step == Step::key && !screen.isBusy(); }));
    button(screen, "welcomeSkip").click();
    ASSERT_EQ(screen.state().step, Step::sources);
    button(screen, "welcomePrimary").click();
    ASSERT_EQ(screen.state().step, Step::ready);
    EXPECT_EQ(labelText(screen, "readyPath"), QStringLiteral("~/Documents/Medical Records"));
}

TEST(WelcomeScreen, OwnFolderWithATestedKeyAndAStagedExportEndsInTheOpenLibrary) {
    FirstRun run;
    FakeModelServer server;
    server.setModels({{"data", {{{"id", "gpt-a"}}, {{"id", "gpt-b"}}, {{"id", "whisper-1"}}}}});
    run.harness.env.pipeline.client.baseURL = server.baseURL();
    AppModel& model = run.harness.start();
    model.welcomeStartStep = 1;
    WelcomeScreen screen(model, run.desktop());
    card(screen, "choice-existing").clicked();
    EXPECT_TRUE(card(screen, "choice-existing").text().endsWith(QString::fromStdString(run.picked.string())));
    button(screen, "welcomePrimary").click();
    ASSERT_EQ(screen.state().step, Step::key);

    auto* key = screen.findChild<QLineEdit*>(QStringLiteral("apiKey"));
    ASSERT_TRUE(key);
    key->setText(QStringLiteral("  "));
    key->textEdited(key->text());
    EXPECT_FALSE(button(screen, "checkKey").isEnabled());
    key->setText(QString::fromStdString("  " + server.apiKey() + " \n"));
    key->textEdited(key->text());
    EXPECT_TRUE(button(screen, "welcomeSkip").isHidden());
    button(screen, "checkKey").click();
    ASSERT_TRUE(waitUntil([&] { return screen.state().keyWorks; }));
    EXPECT_EQ(screen.state().keyMessage, "The key works (3 models available).");
    EXPECT_TRUE(server.problems().empty()) << "the key is sent trimmed";

    // Continue saves the key and says where it went before the next Continue moves on.
    button(screen, "welcomePrimary").click();
    ASSERT_TRUE(waitUntil([&] { return run.stored && !screen.isBusy(); }));
    EXPECT_EQ(screen.state().step, Step::key);
    EXPECT_TRUE(labelText(screen, "keyKept").startsWith(QStringLiteral("The key was saved in the system keyring.")));
    EXPECT_EQ(run.stored->openaiAPIKey, server.apiKey());
    EXPECT_EQ(model.settings().openaiAPIKey, server.apiKey());
    button(screen, "welcomePrimary").click();
    ASSERT_EQ(screen.state().step, Step::sources);
    EXPECT_EQ(run.stored->openaiAPIKey, server.apiKey()) << "saved once";

    button(screen, "chooseExport").click();
    ASSERT_TRUE(waitUntil([&] { return screen.state().stagedHealth.has_value(); }));
    EXPECT_EQ(zelt::readFile(run.picked / "Apple Health" / "export.zip"), "PK export");
    EXPECT_TRUE(allText(screen).contains(QStringLiteral("Copied to “Apple Health/export.zip”")));
    button(screen, "openFolder").click();
    EXPECT_EQ(run.opened, std::vector<fs::path>{run.picked});

    button(screen, "welcomePrimary").click();
    ASSERT_EQ(screen.state().step, Step::ready);
    EXPECT_TRUE(labelText(screen, "readyText").startsWith(QStringLiteral("Zelt will look through My Health now.")));
    // "Open Zelt" reads the settings back without waiting for the keyring on the GUI thread.
    const int waitedBefore = run.loadsOnGuiThread;
    button(screen, "welcomePrimary").click();
    ASSERT_TRUE(waitUntil([&] { return model.library() && !model.isOpening(); }));
    EXPECT_EQ(run.loadsOnGuiThread, waitedBefore);
    EXPECT_EQ(run.saved, run.picked);
    EXPECT_EQ(model.settings().openaiAPIKey, server.apiKey());
    run.harness.settle();
}

// Return, pressed wherever the focus is, as the keyboard alone would go through the flow.
void pressReturn(QWidget& screen) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &screen, Qt::Key_Return);
}

// The key field has the focus on arrival; Return goes on pressing the main button on every
// later step, also after a key was typed and saved.
TEST(WelcomeScreen, TheKeyFieldTakesTheFocusAndReturnGoesOnToTheEnd) {
    FirstRun run;
    AppModel& model = run.harness.start();
    model.welcomeStartStep = 1;
    WelcomeScreen screen(model, run.desktop());
    screen.resize(1000, 700);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    card(screen, "choice-existing").clicked();
    pressReturn(screen);
    ASSERT_EQ(screen.state().step, Step::key);
    auto* key = screen.findChild<QLineEdit*>(QStringLiteral("apiKey"));
    ASSERT_TRUE(key);
    EXPECT_EQ(QApplication::focusWidget(), key);

    QTest::keyClicks(key, QStringLiteral("sk-typed"));
    pressReturn(screen);
    ASSERT_TRUE(waitUntil([&] { return run.stored && !screen.isBusy(); }));
    EXPECT_EQ(run.stored.value_or(zelt::Settings{}).openaiAPIKey, std::optional<std::string>("sk-typed"));
    // The step stays to say where the key went; the next Return goes on.
    ASSERT_EQ(screen.state().step, Step::key);
    pressReturn(screen);
    ASSERT_EQ(screen.state().step, Step::sources);
    pressReturn(screen);
    ASSERT_EQ(screen.state().step, Step::ready);
    pressReturn(screen);
    EXPECT_FALSE(model.showWelcome());
    ASSERT_TRUE(waitUntil([&] { return model.library() && !model.isOpening(); }));
    run.harness.settle();
}

TEST(WelcomeScreen, AKeyThatCannotBeSavedKeepsTheUserOnTheKeyStep) {
    FirstRun run;
    run.saveFails = true;
    AppModel& model = run.harness.start();
    model.welcomeStartStep = 2;
    WelcomeScreen screen(model, run.desktop());
    auto* key = screen.findChild<QLineEdit*>(QStringLiteral("apiKey"));
    key->setText(QStringLiteral("sk-new"));
    key->textEdited(key->text());
    button(screen, "welcomePrimary").click();
    ASSERT_TRUE(waitUntil([&] { return !screen.isBusy(); }));
    EXPECT_EQ(screen.state().step, Step::key);
    EXPECT_EQ(screen.state().error, "The keyring refused the key.");
    EXPECT_TRUE(allText(screen).contains(QStringLiteral("The keyring refused the key.")));
    EXPECT_FALSE(model.settings().openaiAPIKey);
}

// The settings of a first run kept by `keyring` in `support`; the jobs that read them may
// outlive the test's own variables, so they hold their own.
void keepSettingsIn(FirstRun& run, const std::shared_ptr<FakeSecretStore>& keyring, const fs::path& support) {
    run.harness.env.loadSettings = [keyring, support] { return zelt::Settings::load(support, *keyring); };
    run.harness.env.readSettings = [keyring, support] { return zelt::Settings::loadReadOnly(support, *keyring); };
    run.harness.env.saveSettings = [keyring, support](const zelt::Settings& settings) {
        return settings.save(support, *keyring);
    };
}

// Before a save the key step names only a place it knows: where a key already is, the
// environment it comes from, or the settings file where no keyring answers (every save goes
// there then). The file is named where it really is, "~/…" under the home folder.
TEST(WelcomeScreen, BeforeASaveTheKeyStepNamesOnlyAPlaceItKnows) {
    const std::string requests(welcome::texts::keyRequests);
    const struct {
        const char* name;
        std::function<void(FakeSecretStore&)> prepare;
        const char* environmentKey;
        bool underHome;
        std::string expected;  // the file's path as "{file}"
    } cases[] = {
        {"a key in the keyring", [](FakeSecretStore& s) { s.items[zelt::SecretAccount::openAIKey].value = "sk-1"; },
         nullptr, true, "The key is kept in the system keyring. " + requests},
        {"a keyring that cannot store, only the environment's key",
         [](FakeSecretStore& s) { s.items[zelt::SecretAccount::openAIKey].writeFails = true; }, "sk-env", true,
         "The key comes from the environment variable OPENAI_API_KEY and is not saved. " + requests},
        {"no keyring, settings under the home folder", [](FakeSecretStore& s) { s.serviceAvailable = false; }, nullptr,
         true, "No system keyring answers, so the key is kept in {file} (mode 600). " + requests},
        {"no keyring, settings outside the home folder", [](FakeSecretStore& s) { s.serviceAvailable = false; },
         nullptr, false, "No system keyring answers, so the key is kept in {file} (mode 600). " + requests},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::ScopedEnvironment environment;
        if (c.environmentKey) {
            environment.set("OPENAI_API_KEY", c.environmentKey);
        } else {
            environment.unset("OPENAI_API_KEY");
        }
        FirstRun run;
        auto keyring = std::make_shared<FakeSecretStore>();
        c.prepare(*keyring);
        const fs::path home = run.desktop().home;
        // As with $XDG_CONFIG_HOME set to a folder of one's own.
        const fs::path support = (c.underHome ? home : run.harness.dir.path()) / "config" / "Zelt";
        keepSettingsIn(run, keyring, support);
        AppModel& model = run.harness.start();
        model.welcomeStartStep = 2;
        WelcomeScreen screen(model, run.desktop());
        std::string expected = c.expected;
        if (const auto at = expected.find("{file}"); at != std::string::npos) {
            expected.replace(at, 6, c.underHome ? "~/config/Zelt/settings.json" : (support / "settings.json").string());
        }
        EXPECT_TRUE(waitUntil([&] { return labelText(screen, "keyKept").toStdString() == expected; }))
            << labelText(screen, "keyKept").toStdString();
    }
}

// Continue saves the key and the step stays to say where it went: the keyring, or the settings
// file because no keyring answers or because the one that answered did not store it (no
// default collection, a cancelled unlock). Before the save, a keyring that answers is not taken
// at its word. The next Continue moves on.
TEST(WelcomeScreen, AfterTheSaveTheKeyStepSaysWhereTheKeyWent) {
    const std::string requests(welcome::texts::keyRequests);
    const std::string undecided = "Continue saves the key and then says where it is kept. " + requests;
    const struct {
        const char* name;
        std::function<void(FakeSecretStore&)> prepare;
        std::string before;
        bool inKeyring;
        std::string after;  // the file's path as "{file}"
    } cases[] = {
        {"a keyring that stores it", [](FakeSecretStore&) {}, undecided, true,
         "The key was saved in the system keyring. " + requests},
        {"a keyring whose writes fail",
         [](FakeSecretStore& s) {
             for (const auto account : {zelt::SecretAccount::openAIKey, zelt::SecretAccount::pdfPasswords}) {
                 s.items[account].writeFails = true;
             }
         },
         undecided, false,
         "The system keyring did not store the key, so it was saved in {file} (mode 600). " + requests},
        {"no keyring", [](FakeSecretStore& s) { s.serviceAvailable = false; },
         "No system keyring answers, so the key is kept in {file} (mode 600). " + requests, false,
         "No system keyring answers, so the key was saved in {file} (mode 600). " + requests},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::ScopedEnvironment environment;
        environment.unset("OPENAI_API_KEY");
        FirstRun run;
        auto keyring = std::make_shared<FakeSecretStore>();
        c.prepare(*keyring);
        const fs::path support = run.harness.dir / "support";
        keepSettingsIn(run, keyring, support);
        AppModel& model = run.harness.start();
        model.welcomeStartStep = 2;
        WelcomeScreen screen(model, run.desktop());
        const auto withFile = [&](std::string text) {
            if (const auto at = text.find("{file}"); at != std::string::npos) {
                text.replace(at, 6, (support / "settings.json").string());
            }
            return text;
        };
        zelt::test::drainJobs();  // the screen's read of the settings has answered
        EXPECT_EQ(labelText(screen, "keyKept").toStdString(), withFile(c.before));

        auto* key = screen.findChild<QLineEdit*>(QStringLiteral("apiKey"));
        QTest::keyClicks(key, QStringLiteral("sk-typed"));
        QTest::mouseClick(&button(screen, "welcomePrimary"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return labelText(screen, "keyKept").contains(QStringLiteral("was saved")); }))
            << labelText(screen, "keyKept").toStdString();
        EXPECT_EQ(screen.state().step, Step::key) << "shown before the user moves on";
        EXPECT_EQ(labelText(screen, "keyKept").toStdString(), withFile(c.after));
        EXPECT_EQ(keyring->stored(zelt::SecretAccount::openAIKey).has_value(), c.inKeyring);
        EXPECT_EQ(zelt::Settings::load(support, *keyring).openaiAPIKey, "sk-typed");

        QTest::mouseClick(&button(screen, "welcomePrimary"), Qt::LeftButton);
        EXPECT_EQ(screen.state().step, Step::sources);
        QTest::mouseClick(&button(screen, "welcomeBack"), Qt::LeftButton);
        ASSERT_EQ(screen.state().step, Step::key);
        EXPECT_EQ(labelText(screen, "keyKept").toStdString(), withFile(c.after)) << "the place stays known";
    }
}

// The key step's note only reads where the key is: a key an older version left in the settings
// file is not moved into the keyring meanwhile, where it could land over the key that the
// user's Continue saves at the same time.
TEST(WelcomeScreen, TheKeyStepReadsWhereTheKeyIsWithoutMovingIt) {
    zelt::test::ScopedEnvironment environment;
    environment.unset("OPENAI_API_KEY");
    FirstRun run;
    auto keyring = std::make_shared<FakeSecretStore>();
    const fs::path support = run.harness.dir / "support";
    keepSettingsIn(run, keyring, support);
    AppModel& model = run.harness.start();
    zelt::test::drainJobs();  // the model's own load at start has answered
    const std::string file = R"({"openai_api_key": "sk-old"})";
    zelt::test::put(support / "settings.json", file);
    const int writes = keyring->writes;
    model.welcomeStartStep = 2;
    WelcomeScreen screen(model, run.desktop());
    ASSERT_TRUE(waitUntil([&] { return !labelText(screen, "keyKept").startsWith(QStringLiteral("Continue saves")); }));
    EXPECT_TRUE(labelText(screen, "keyKept").contains(QStringLiteral("settings.json")))
        << labelText(screen, "keyKept").toStdString();
    EXPECT_EQ(zelt::readFile(support / "settings.json"), file);
    EXPECT_EQ(keyring->writes, writes);
    EXPECT_FALSE(keyring->stored(zelt::SecretAccount::openAIKey));
}

TEST(WelcomeScreen, OverAnOpenLibraryTheFlowOffersTheWayBack) {
    Harness harness;
    harness.put("a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    model.showWelcome = true;
    WelcomeScreen screen(model);
    QPushButton& leave = button(screen, "welcomeLeave");
    EXPECT_FALSE(leave.isHidden());
    leave.click();
    EXPECT_FALSE(model.showWelcome());
    EXPECT_TRUE(model.library());
}

}  // namespace
}  // namespace zeltara::test

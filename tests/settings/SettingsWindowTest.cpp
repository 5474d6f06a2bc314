#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include <condition_variable>
#include <mutex>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "Zeltara/Settings/SettingsTexts.hpp"
#include "Zeltara/Shared/DamagedDatabaseTexts.hpp"
#include "Zeltara/Settings/SettingsWindow.hpp"
#include "tests/model/ModelHarness.hpp"
#include "Zeltara/Views/ElidedLabel.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/FakeSecretStore.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::SecretAccount;
using zelt::test::FakeModelServer;
using zelt::test::FakeSecretStore;

// A model whose settings live in a support folder of the test and a keyring of its own. The
// keyring comes first so that it outlives the model's jobs, which the harness waits for as it goes.
struct SettingsHarness {
    FakeSecretStore keyring;
    Harness harness;
    fs::path support = harness.dir / "support";
    FakeModelServer server;

    SettingsHarness() {
        // The folder's path is copied: a job of the model may still read it as the harness goes.
        harness.env.loadSettings = [this, support = support] { return zelt::Settings::load(support, keyring); };
        // The window reads as the app does: without moving anything.
        harness.env.readSettings = [this, support = support] { return zelt::Settings::loadReadOnly(support, keyring); };
        harness.env.saveSettings = [this, support = support](const zelt::Settings& settings) {
            return settings.save(support, keyring);
        };
        harness.env.pipeline.client.baseURL = server.baseURL();
        harness.put("a.txt", "alpha");
    }
};

template <class T>
T& child(QWidget& root, const char* name) {
    auto* found = root.findChild<T*>(QLatin1String(name));
    if (!found) throw std::runtime_error(std::string("no widget ") + name);
    return *found;
}

// Types into a line edit as the user would.
void type(QLineEdit& field, const QString& text) {
    field.setText(text);
    field.textEdited(text);
}

std::unique_ptr<SettingsWindow> shown(AppModel& model, SettingsWindow::Desktop desktop = {}) {
    auto window = std::make_unique<SettingsWindow>(model, std::move(desktop));
    window->show();
    EXPECT_TRUE(waitUntil([&] { return window->isLoaded(); }));
    return window;
}

TEST(SettingsWindow, LoadsTheStoredSettingsAndSavesTheEditedForm) {
    SettingsHarness h;
    zelt::Settings stored;
    stored.openaiAPIKey = "sk-stored";
    stored.pdfPasswords = {"one", "two"};
    stored.realtimeVoice = "verse";
    stored.save(h.support, h.keyring);
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);

    EXPECT_EQ(child<QLineEdit>(*window, "apiKey").text(), QStringLiteral("sk-stored"));
    EXPECT_EQ(child<QLineEdit>(*window, "passwords").text(), QStringLiteral("one, two"));
    EXPECT_EQ(child<QComboBox>(*window, "realtimeVoice").currentText(), QStringLiteral("Verse"));
    EXPECT_EQ(child<QLabel>(*window, "keyringNote").text().toStdString(), texts::keyringNote);
    EXPECT_TRUE(child<QWidget>(*window, "keychainBlockedNote").isHidden());

    type(child<QLineEdit>(*window, "apiKey"), QStringLiteral("  sk-new\n"));
    type(child<QLineEdit>(*window, "ocrModel"), QString());
    type(child<QLineEdit>(*window, "passwords"), QStringLiteral(" , b,a "));
    child<QSpinBox>(*window, "concurrency").setValue(9);
    child<QPushButton>(*window, "save").click();
    ASSERT_TRUE(waitUntil([&] { return window->message() == QStringLiteral("Saved."); }));
    const zelt::Settings saved = zelt::Settings::load(h.support, h.keyring);
    EXPECT_EQ(saved.openaiAPIKey, "sk-new");
    EXPECT_EQ(h.keyring.stored(SecretAccount::openAIKey), "sk-new");
    EXPECT_EQ(saved.ocrModel, zelt::Settings::defaultModel);
    EXPECT_EQ(saved.pdfPasswords, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(saved.concurrency, 8) << "the stepper stops at 8";
    EXPECT_EQ(model.settings(), saved);
    EXPECT_EQ(child<QLineEdit>(*window, "ocrModel").text(), QString()) << "a blank field stays blank until the next load";
}

// Settings is a window of its own that the user may minimise: brought back, it keeps what was
// typed and not yet saved.
TEST(SettingsWindow, EditsSurviveMinimisingTheWindow) {
    SettingsHarness h;
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    type(child<QLineEdit>(*window, "passwords"), QStringLiteral("typed, not saved"));
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    window->showNormal();
    ASSERT_TRUE(waitUntil([&] { return !window->isMinimized() && window->isLoaded(); }));
    EXPECT_EQ(child<QLineEdit>(*window, "passwords").text(), QStringLiteral("typed, not saved"));
}

TEST(SettingsWindow, AKeyThisCopyCannotReadShowsTheBlockedNote) {
    SettingsHarness h;
    h.keyring.items[SecretAccount::openAIKey].needsApproval = true;
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    EXPECT_FALSE(child<QWidget>(*window, "keychainBlockedNote").isHidden());
    h.keyring.serviceAvailable = false;
    auto without = shown(model);
    EXPECT_EQ(child<QLabel>(*without, "keyringNote").text().toStdString(),
              "No system keyring answers, so the key and saved PDF passwords are kept in " +
                  (h.support / "settings.json").string() + " (mode 600).");
}

// A keyring that answers but cannot store (no default collection, or an unlock the user
// cancelled), with only the environment's key: before a save the window names no place the
// key is not in; the save puts the key into the settings file, and the window says so and why,
// also when it opens again. The file is named where it really is.
TEST(SettingsWindow, AKeyringThatCannotStoreLeavesTheKeyInTheFileAndTheWindowSaysSo) {
    zelt::test::ScopedEnvironment environment;
    environment.set("OPENAI_API_KEY", "sk-env");
    SettingsHarness h;
    for (const SecretAccount account : {SecretAccount::openAIKey, SecretAccount::pdfPasswords}) {
        h.keyring.items[account].writeFails = true;
    }
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    auto& note = child<QLabel>(*window, "keyringNote");
    const std::string file = (h.support / "settings.json").string();
    EXPECT_EQ(child<QLineEdit>(*window, "apiKey").text(), QStringLiteral("sk-env"));
    EXPECT_EQ(note.text().toStdString(), texts::environmentKeyNote);
    EXPECT_FALSE(child<QLineEdit>(*window, "passwords").toolTip().contains(QStringLiteral("keyring")));
    EXPECT_EQ(child<QLabel>(*window, "settingsFileNote").text().toStdString(),
              "Stored only on this computer at " + file + " (mode 600), not in the Medical folder.");

    auto& key = child<QLineEdit>(*window, "apiKey");
    key.clear();
    QTest::keyClicks(&key, QStringLiteral("sk-typed"));
    QTest::mouseClick(&child<QPushButton>(*window, "save"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->message() == QStringLiteral("Saved."); }));
    EXPECT_FALSE(h.keyring.stored(SecretAccount::openAIKey));
    EXPECT_EQ(zelt::readJSONFile(h.support / "settings.json").value().value("openai_api_key", ""), "sk-typed");
    const std::string refused =
        "The system keyring did not store them, so the key and saved PDF passwords are kept in " + file +
        " (mode 600).";
    EXPECT_EQ(note.text().toStdString(), refused);
    EXPECT_TRUE(child<QLineEdit>(*window, "passwords").toolTip().contains(QString::fromStdString(file)));

    window.reset();
    auto again = shown(model);
    EXPECT_EQ(child<QLabel>(*again, "keyringNote").text().toStdString(), refused);
}

// Nothing stored yet: the note names no place until a save has put the key somewhere.
TEST(SettingsWindow, BeforeAnySaveTheNoteNamesNoPlace) {
    zelt::test::ScopedEnvironment environment;
    environment.unset("OPENAI_API_KEY");
    SettingsHarness h;
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    auto& note = child<QLabel>(*window, "keyringNote");
    EXPECT_EQ(note.text().toStdString(), texts::notSavedNote);
    type(child<QLineEdit>(*window, "apiKey"), QStringLiteral("sk-typed"));
    child<QPushButton>(*window, "save").click();
    ASSERT_TRUE(waitUntil([&] { return window->message() == QStringLiteral("Saved."); }));
    EXPECT_EQ(note.text().toStdString(), texts::keyringNote);
    EXPECT_EQ(h.keyring.stored(SecretAccount::openAIKey), "sk-typed");
}

TEST(SettingsWindow, TheKeyTestListsReadingModelsAndKeepsOnlyTheNewestAnswer) {
    SettingsHarness h;
    h.server.setModels({{"data", {{{"id", "gpt-b"}}, {{"id", "gpt-a"}}, {{"id", "gpt-realtime"}}, {{"id", "tts-1"}}}}});
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    auto& key = child<QLineEdit>(*window, "apiKey");
    auto& test = child<QPushButton>(*window, "testKey");

    type(key, QStringLiteral(" \n"));
    test.click();
    EXPECT_EQ(window->message(), QStringLiteral("Enter a key first."));
    EXPECT_EQ(h.server.requestCount(), 0U);

    // An older key whose answer comes late, then the right one.
    h.server.stallModelsFor("sk-old");
    type(key, QStringLiteral("sk-old"));
    test.click();
    ASSERT_TRUE(h.server.waitForRequests(1));
    type(key, QString::fromStdString(" " + h.server.apiKey() + " "));
    test.click();
    ASSERT_TRUE(waitUntil([&] { return window->message().startsWith(QStringLiteral("Key works")); }));
    EXPECT_EQ(window->message(), QStringLiteral("Key works — 4 models available."));
    h.server.releaseStalled();
    // Until the older test's job has ended and handed over what it had.
    zelt::test::drainJobs();
    EXPECT_EQ(window->message(), QStringLiteral("Key works — 4 models available."));

    auto& picker = child<QComboBox>(*window, "pickFromAccount");
    ASSERT_FALSE(picker.parentWidget()->isHidden());
    ASSERT_EQ(picker.count(), 2);
    EXPECT_EQ(picker.itemText(0), QStringLiteral("gpt-a")) << "in the listed order, ascending";
    picker.activated(1);
    EXPECT_EQ(child<QLineEdit>(*window, "ocrModel").text(), QStringLiteral("gpt-b"));
    EXPECT_EQ(child<QLineEdit>(*window, "extractionModel").text(), QStringLiteral("gpt-b"));
    type(child<QLineEdit>(*window, "ocrModel"), QStringLiteral("gpt-typed"));
    EXPECT_EQ(child<QLineEdit>(*window, "extractionModel").text(), QStringLiteral("gpt-typed"));
}

TEST(SettingsWindow, RebuildRunsOnTheWriterAndIsRefusedBesideAnotherJob) {
    SettingsHarness h;
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    auto& rebuild = child<QPushButton>(*window, "rebuildIndex");
    // What the rebuild says is said beside its button.
    auto& status = child<QLabel>(*window, "rebuildStatus");
    EXPECT_EQ(status.parentWidget(), rebuild.parentWidget());

    model.backupBusy = true;
    rebuild.click();
    EXPECT_EQ(status.text().toStdString(), texts::rebuildRefused);
    EXPECT_TRUE(rebuild.isEnabled());
    model.backupBusy = false;

    rebuild.click();
    EXPECT_EQ(rebuild.text(), QStringLiteral("Rebuilding…"));
    EXPECT_FALSE(rebuild.isEnabled());
    EXPECT_TRUE(status.text().startsWith(QStringLiteral("Rebuilding")));
    model.scan();
    EXPECT_FALSE(model.isScanning()) << "no scan beside the rebuild";
    ASSERT_TRUE(waitUntil([&] { return status.text() == QStringLiteral("Index rebuilt."); }));
    EXPECT_EQ(rebuild.text(), QStringLiteral("Rebuild index from sidecars"));
    EXPECT_TRUE(rebuild.isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !model.isReloading(); }));
    EXPECT_EQ(model.documents().size(), 1U);
}

TEST(SettingsWindow, LibraryActions) {
    SettingsHarness h;
    h.harness.env.bundledSample = [&] { return std::optional(h.harness.dir / "no such sample"); };
    AppModel& model = h.harness.startAndSettle();
    std::vector<fs::path> revealed;
    SettingsWindow::Desktop desktop;
    desktop.reveal = [&](const fs::path& file) { revealed.push_back(file); };
    desktop.chooseFolder = [&](QWidget&) { return std::optional(h.harness.dir / "Other"); };
    // The Medical folder lies in the home folder here.
    zelt::test::ScopedEnvironment environment;
    environment.set("HOME", h.harness.dir.path().string());
    auto window = shown(model, desktop);

    // The whole path from "~", on one line: cut in the middle with "…" where it is too long to show.
    const auto& folder = child<ElidedLabel>(*window, "recordsFolder");
    EXPECT_EQ(folder.fullText(), QStringLiteral("~/Medical"));
    EXPECT_FALSE(folder.wordWrap());
    EXPECT_LE(folder.fontMetrics().horizontalAdvance(folder.text()), folder.width());
    EXPECT_TRUE(folder.text() == folder.fullText() || folder.text().contains(QChar(0x2026)));
    // ...and all of it within the width of the window's scrolling column, never cut at its edge.
    const QWidget& viewport = *window->findChild<QScrollArea*>()->viewport();
    const int left = folder.mapTo(&viewport, QPoint(0, 0)).x();
    EXPECT_GE(left, 0);
    EXPECT_LE(left + folder.width(), viewport.width()) << "at " << left << ", " << folder.width() << " wide";
    child<QPushButton>(*window, "showDataFolder").click();
    EXPECT_EQ(revealed, std::vector<fs::path>{model.library()->paths().databasePath()});

    // A sample library that cannot be copied says why.
    child<QPushButton>(*window, "openSampleLibrary").click();
    ASSERT_TRUE(waitUntil([&] { return !window->message().isEmpty(); }));
    EXPECT_TRUE(h.harness.started.empty());

    // Another folder: saved, then the application starts again on it.
    child<QPushButton>(*window, "changeFolder").click();
    EXPECT_TRUE(fs::is_directory(h.harness.dir / "Other"));
    EXPECT_EQ(h.harness.started.size(), 1U);
}

// With Zelt_ROOT naming the folder, Zelt would start again on that same folder whatever is
// chosen: "Change Folder…" is off, and the window says why and what to do instead.
TEST(SettingsWindow, AFolderSetByZeltRootIsNotChangedHereAndTheWindowSaysWhy) {
    SettingsHarness h;
    zelt::test::ScopedEnvironment environment;
    environment.set("Zelt_ROOT", h.harness.root.string());
    AppModel& model = h.harness.startAndSettle();
    SettingsWindow::Desktop desktop;
    desktop.chooseFolder = [&](QWidget&) { return std::optional(h.harness.dir / "Other"); };
    auto window = shown(model, desktop);
    auto& change = child<QPushButton>(*window, "changeFolder");
    QTest::mouseClick(&change, Qt::LeftButton);
    EXPECT_TRUE(h.harness.started.empty()) << "started again on the same folder";
    EXPECT_FALSE(change.isEnabled());
    bool told = false;
    for (const QLabel* label : window->findChildren<QLabel*>())
        told |= label->isVisible() && label->text().toStdString() == texts::folderFromEnvironment;
    EXPECT_TRUE(told);
}

// Without a library the rebuild is off and says why, and the data folder is still shown where
// there is one: a damaged library's (the way forward is the main window's; once it has opened
// the library, the rebuild is on again), not a folder Zelt never opened.
TEST(SettingsWindow, WithoutALibraryTheRebuildSaysWhyAndTheDataFolderIsShownWhereThereIsOne) {
    struct Case {
        const char* name;
        bool damaged;  // else a folder Zelt has never opened (the welcome)
        std::string note;
        bool revealed;
    };
    for (const Case& c : {Case{"a damaged database", true, texts::rebuildDamagedNote(false), true},
                          Case{"no library yet", false, std::string(texts::rebuildWithoutLibrary), false}}) {
        SCOPED_TRACE(c.name);
        SettingsHarness h;
        const zelt::LibraryPaths paths(h.harness.root);
        if (c.damaged) {
            h.harness.index();
            zelt::test::put(paths.databasePath(), std::string(8192, 'x'));
        } else {
            h.harness.needsSetup = true;
        }
        AppModel& model = h.harness.start();
        ASSERT_TRUE(waitUntil([&] { return !model.isOpening() && model.databaseDamaged() == c.damaged; }));
        std::vector<fs::path> revealed;
        SettingsWindow::Desktop desktop;
        desktop.reveal = [&](const fs::path& file) { revealed.push_back(file); };
        auto window = shown(model, desktop);
        auto& rebuild = child<QPushButton>(*window, "rebuildIndex");
        auto& status = child<QLabel>(*window, "rebuildStatus");
        EXPECT_FALSE(rebuild.isEnabled());
        EXPECT_EQ(status.text().toStdString(), c.note);

        child<QPushButton>(*window, "showDataFolder").click();
        if (c.revealed) {
            EXPECT_EQ(revealed, std::vector<fs::path>{paths.databasePath()});
        } else {
            EXPECT_TRUE(revealed.empty());
            EXPECT_EQ(status.text().toStdString(), "There is no data folder at " + paths.dataDir().string() +
                                                       " yet; Zelt makes it when it first opens the Medical folder.");
        }
        if (!c.damaged) continue;
        model.setAsideDamagedDatabase(nullptr, [](const std::optional<std::string>&) {});
        ASSERT_TRUE(waitUntil([&] { return model.library() != nullptr; }));
        EXPECT_TRUE(rebuild.isEnabled());
        EXPECT_EQ(status.text(), QString());
    }
}

// The history is read after the library opens and grows with each backup: "Last backup"
// follows it while the window is open, written as the backup window writes its date and
// size. Two backups within one second have the same date: the later one is the last.
TEST(SettingsWindow, LastBackupFollowsTheHistory) {
    SettingsHarness h;
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    QLabel& last = child<QLabel>(*window, "lastBackup");
    EXPECT_EQ(last.text(), QStringLiteral("Never"));
    const zelt::Instant at = zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20));
    model.backup().history = std::vector<BackupRecord>{{at, "/media/usb/a.zeltbackup", 9'600'000, 12, true}};
    EXPECT_EQ(last.text(), QStringLiteral("20 Nov 2026 at 01:00 · 9.6 MB · encrypted"));
    model.backup().history.modify([&](std::vector<BackupRecord>& records) {
        records.push_back({at + std::chrono::hours(1), "/media/usb/b.zeltbackup", 1'234, 12, false});
    });
    EXPECT_EQ(last.text(), QStringLiteral("20 Nov 2026 at 02:00 · 1.2 kB"));
    model.backup().history.modify([&](std::vector<BackupRecord>& records) {
        records.push_back({at + std::chrono::hours(1), "/media/usb/c.zeltbackup", 5'000, 12, true});
    });
    EXPECT_EQ(last.text(), QStringLiteral("20 Nov 2026 at 02:00 · 5.0 kB · encrypted"));
}

// A backup made beside this Zelt by another one (an unattended "-backUpTo") is in the history
// file only: "Last backup" shows it once the window is shown again.
TEST(SettingsWindow, LastBackupIsReadAgainWhenTheWindowIsShown) {
    SettingsHarness h;
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    QLabel& last = child<QLabel>(*window, "lastBackup");
    EXPECT_EQ(last.text(), QStringLiteral("Never"));
    window->hide();
    const zelt::Instant at = zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20));
    BackupHistory::save(BackupHistory::fileOf(model.library()->paths()),
                        {{at, "/media/usb/a.zeltbackup", 9'600'000, 12, true}});
    window->show();
    EXPECT_TRUE(waitUntil([&] { return last.text() == QStringLiteral("20 Nov 2026 at 01:00 · 9.6 MB · encrypted"); }))
        << last.text().toStdString();
}

// While the window is open, a backup another Zelt makes beside this one shows at once: the
// window follows the history file, which every write replaces by a rename. An incomplete one
// says so, as the backup window does.
TEST(SettingsWindow, LastBackupFollowsTheHistoryFileWhileTheWindowIsOpen) {
    SettingsHarness h;
    AppModel& model = h.harness.startAndSettle();
    auto window = shown(model);
    QLabel& last = child<QLabel>(*window, "lastBackup");
    EXPECT_EQ(last.text(), QStringLiteral("Never"));
    const fs::path file = BackupHistory::fileOf(model.library()->paths());
    const zelt::Instant at = zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20));
    BackupHistory::save(file, {{at, "/media/usb/a.zeltbackup", 9'600'000, 12, true}});
    EXPECT_TRUE(waitUntil([&] { return last.text() == QStringLiteral("20 Nov 2026 at 01:00 · 9.6 MB · encrypted"); }))
        << last.text().toStdString();
    BackupHistory::save(file, {{at, "/media/usb/a.zeltbackup", 9'600'000, 12, true},
                               {at + std::chrono::hours(1), "/media/usb/b.zeltbackup", 1'234, 12, false}});
    EXPECT_TRUE(waitUntil([&] { return last.text() == QStringLiteral("20 Nov 2026 at 02:00 · 1.2 kB"); }))
        << last.text().toStdString();
    // One that had to leave out what it could not read is marked as incomplete.
    BackupHistory::save(file, {{at, "/media/usb/a.zeltbackup", 9'600'000, 12, true},
                               {at + std::chrono::hours(1), "/media/usb/b.zeltbackup", 1'234, 12, false},
                               {at + std::chrono::hours(2), "/media/usb/c.zeltbackup", 5'000, 7, false, 5}});
    EXPECT_TRUE(waitUntil([&] {
        return last.text() == QStringLiteral("20 Nov 2026 at 03:00 · 5.0 kB · incomplete (5 left out)");
    })) << last.text().toStdString();
    window->hide();
    EXPECT_FALSE(model.backup().isFollowingHistory());
}

TEST(SettingsWindow, OpensAtOnceWhileTheKeyringIsSlowToAnswer) {
    // Declared before the harness: a read that starts late must still find them as the harness
    // waits for its jobs.
    std::mutex lock;
    std::condition_variable changed;
    bool answer = true;
    int asked = 0;
    SettingsHarness h;
    // The folder's path is copied, as the harness's own reads do: it goes before the harness.
    h.harness.env.readSettings = [&, support = h.support] {
        std::unique_lock guard(lock);
        ++asked;
        changed.notify_all();
        changed.wait(guard, [&] { return answer; });
        return zelt::Settings::loadReadOnly(support, h.keyring);
    };
    AppModel& model = h.harness.startAndSettle();
    int askedBefore = 0;
    {
        std::lock_guard guard(lock);
        answer = false;
        askedBefore = asked;
    }
    SettingsWindow window(model);
    window.show();
    // Until the window's read of the settings waits for the keyring.
    {
        std::unique_lock guard(lock);
        EXPECT_TRUE(changed.wait_for(guard, zelt::test::patience, [&] { return asked > askedBefore; }));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isLoaded());
    EXPECT_FALSE(child<QPushButton>(window, "save").isEnabled()) << "nothing to save before the form is read";
    {
        std::lock_guard guard(lock);
        answer = true;
    }
    changed.notify_all();
    EXPECT_TRUE(waitUntil([&] { return window.isLoaded(); }));
}

}  // namespace
}  // namespace zeltara::test

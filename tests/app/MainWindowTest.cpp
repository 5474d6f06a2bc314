#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Shell/FullDiskAccessSheet.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/MainWindowHost.hpp"
#include "Zeltara/Shell/MenuCommands.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/Sidebar.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Shell/WindowSnapshot.hpp"
#include "Zeltara/Views/ClampedLabel.hpp"
#include "Zeltara/Welcome/WelcomeScreen.hpp"
#include "tests/support/WaitUntil.hpp"
#include "tests/app/ShellHarness.hpp"
#include "tests/model/ModelHarness.hpp"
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
    // The standard size, fitted to the (small) offscreen screen.
    EXPECT_EQ(window.size(), zeltara::windowsize::first(QGuiApplication::primaryScreen()->availableGeometry(), std::nullopt));
}

// A library whose database is damaged: the window's error page says so in words, as the
// unattended commands do; SQLite's message and the statement go to the log file, never to
// the activity log on screen.
TEST(MainWindow, ADamagedDatabaseIsToldInWordsOnTheErrorPage) {
    zeltara::test::Harness harness;
    harness.put("Zelt/Data/health.sqlite", std::string(8192, 'x'));
    zeltara::AppModel& model = harness.start();
    zeltara::MainWindow window(model, *harness.defaults);
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return !model.isOpening() && model.loadError(); }));
    QStringList shown;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Could not open the library")))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("The library's database is damaged or not a database.")))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(QStringLiteral("SQLite")))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(zeltara::test::logFileHas(model, "Could not open the library: SQLite "));
    EXPECT_FALSE(zeltara::test::logHas(model, "SQLite"));
    // Whole: as high as its lines at the width it has.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("The library's database is damaged or not a database.")) continue;
        EXPECT_TRUE(zelt::test::waitUntil([&] { return label->height() >= label->heightForWidth(label->width()); }))
            << label->width() << " × " << label->height() << ", " << label->heightForWidth(label->width()) << " needed";
    }
}

// Another run (a scheduled backup that found the library alone) holds the library: the window
// says it waits for that run, not only that it opens, and opens once the run has let go.
TEST(MainWindow, AnOpenThatWaitsForAnotherRunSaysSo) {
    zeltara::test::Harness harness;
    harness.put("Notes/knee.txt", "Knee pain after running.\n");
    const zelt::LibraryPaths paths(harness.root);
    std::filesystem::create_directories(paths.dataDir());
    std::optional<zelt::LibraryLock> otherRun = zelt::LibraryLock::open(paths);
    ASSERT_TRUE(otherRun && otherRun->tryAlone());
    zeltara::AppModel& model = harness.start();
    zeltara::MainWindow window(model, *harness.defaults);
    window.resize(1366, 768);
    window.show();
    const auto shown = [&] {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
        return texts;
    };
    const QString waiting = QStringLiteral("Waiting for another Zelt run to finish with this library…");
    ASSERT_TRUE(zelt::test::waitUntil([&] { return shown().contains(waiting); })) << shown().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(model.isOpening());
    // Whole: as high as its lines at the width it has.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() != waiting) continue;
        EXPECT_TRUE(zelt::test::waitUntil([&] { return label->height() >= label->heightForWidth(label->width()); }))
            << label->width() << " × " << label->height() << ", " << label->heightForWidth(label->width()) << " needed";
    }

    otherRun.reset();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return !model.isOpening(); }));
    EXPECT_EQ(model.loadError(), std::nullopt);
    EXPECT_FALSE(shown().contains(waiting));
    EXPECT_TRUE(zelt::test::waitUntil([&] { return model.documents().size() == 1; }));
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
    // The backup window is built: both of its commands are on.
    EXPECT_TRUE(command(window, QStringLiteral("Back Up…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Restore from Backup…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Data Quality…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Import from Mail…"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Scan Medical Folder"))->isEnabled());
    EXPECT_TRUE(command(window, QStringLiteral("Doctor Visit Summary…"))->isEnabled());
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

    // Without its sheet a command is off and asks for nothing, whatever triggers it; a sheet
    // that arrives turns it on again.
    model.availableSheets.modify([](std::set<std::string>& sheets) { sheets.erase("visitSummary"); });
    EXPECT_FALSE(command(window, QStringLiteral("Doctor Visit Summary…"))->isEnabled());
    command(window, QStringLiteral("Doctor Visit Summary…"))->trigger();
    EXPECT_FALSE(model.showVisitSummary());
    model.availableSheets.modify([](std::set<std::string>& sheets) { sheets.insert("visitSummary"); });
    EXPECT_TRUE(command(window, QStringLiteral("Doctor Visit Summary…"))->isEnabled());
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
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn't complete that"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The file is gone."));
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

// A window manager cuts a title wider than its window: an alert is wide enough for its title
// with the title bar's buttons, whatever its heading.
TEST(MainWindow, AnAlertIsWideEnoughForItsTitle) {
    zeltara::test::ShellHarness harness;
    zeltara::AppModel& model = *harness.model;
    model.isOpening = false;
    zeltara::MainWindow window(model, harness.defaults);
    window.resize(1366, 768);
    window.show();
    model.alertMessage = std::string(
        "Nothing on this system opens folders: no file manager is installed or set as the "
        "default for folders. The folder is /home/me/Restored.");
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(zelt::test::waitUntil([&] {
        alert = window.findChild<QMessageBox*>();
        return alert && alert->isVisible();
    }));
    QFont bold = alert->font();
    bold.setBold(true);
    const QString title = alert->windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    EXPECT_GE(alert->width(), QFontMetrics(bold).horizontalAdvance(title) + 3 * QFontMetrics(alert->font()).height())
        << alert->width() << " wide for " << title.toStdString();
    alert->reject();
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

TEST(Sidebar, ActivityTextTakesAtMostTwoLinesAtTheLabelsWidth) {
    zeltara::test::ShellHarness harness;
    zeltara::Sidebar sidebar(*harness.model);
    sidebar.resize(210, 700);  // the window's standard sidebar width
    sidebar.show();
    auto* label = sidebar.findChild<zeltara::ClampedLabel*>(QStringLiteral("activityText"));
    ASSERT_NE(label, nullptr);

    struct Case {
        const char* name;
        std::string text;
        bool whole;  // shown without an ellipsis
    };
    const std::vector<Case> cases = {
        {"short", "Scanning Medical folder…", true},
        {"exactly two lines", "[2/5] note.txt: extracting dates, labs", true},
        {"three lines' worth", "[2/5] odporucanie-dermatologia.docx: extracting dates, labs, diagnoses", false},
        {"a long file name without spaces",
         "[1/1] 2024-11-20_vysledky_laboratornych_vysetreni_krvny_obraz_biochemia_moc.pdf: transcribed page 3/12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.model->activity = c.text;
        QApplication::processEvents();
        const QFontMetrics metrics(label->font());
        const int width = label->contentsRect().width();
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2);
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        // As tall as its lines, so that none is cut.
        EXPECT_GE(label->height(), int(lines.size()) * metrics.lineSpacing());
        if (c.whole) {
            EXPECT_EQ(QString(label->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString(), c.text);
        } else {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        }
        EXPECT_EQ(label->fullText().toStdString(), c.text);
    }
    EXPECT_EQ(label->text().count(QLatin1Char('\n')), 1);  // the long name does take both lines
}

}  // namespace

namespace {

// When the flow ends, the focus it had goes to the sidebar, not to the first control of the
// screen in front (which that screen's scroll area would then scroll to).
TEST(MainWindow, TheFocusLeavesTheEndedWelcomeForTheSidebar) {
    zeltara::test::ShellHarness harness;
    harness.model->isOpening = false;
    zeltara::MainWindow window(*harness.model, harness.defaults);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    command(window, QStringLiteral("Welcome to Zelt…"))->trigger();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return window.findChild<zeltara::WelcomeScreen*>() != nullptr; }));
    auto* welcome = window.findChild<zeltara::WelcomeScreen*>();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return welcome->isVisible(); }));
    // The screen in front has controls made after the flow (a screen made as the library opens).
    auto* later = new QToolButton(window.findChild<zeltara::ScreenHost*>());
    later->setFocusPolicy(Qt::StrongFocus);
    later->show();
    welcome->findChild<QPushButton*>(QStringLiteral("welcomePrimary"))->setFocus();
    ASSERT_TRUE(welcome->isAncestorOf(QApplication::focusWidget()));
    harness.model->showWelcome = false;
    QApplication::processEvents();
    const QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(window.findChild<zeltara::Sidebar*>()->isAncestorOf(focused)) << focused->metaObject()->className();
}

// A backup file a later start hands over (the desktop opened one with Zelt) opens in the backup
// window, which comes in front of the main window and takes the keys; so does a backup window
// that was open already.
TEST(MainWindow, AHandedBackupOpensInFrontOfTheMainWindow) {
    zeltara::test::ShellHarness harness;
    harness.model->isOpening = false;
    zeltara::MainWindow window(*harness.model, harness.defaults);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const std::filesystem::path file = harness.dir / "Zelt Backup 2026-11-20.zeltbackup";
    std::ofstream(file) << "not a backup";
    for (int handed = 0; handed < 2; ++handed) {
        SCOPED_TRACE(handed == 0 ? "the backup window opens" : "the backup window was open");
        if (handed == 1) {
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        window.takeHandedFiles({file.string()});
        QWidget* sheet = window.sheets().sheet("backup");
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(zelt::test::waitUntil([&] { return QApplication::activeWindow() == sheet; }))
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    }
    ASSERT_TRUE(zelt::test::waitUntil([&] { return !harness.model->backup().busy(); }));
}

TEST(MainWindow, TheWelcomeFlowIsMadeAfreshEachTimeAndSettingsOpenFromTheMenu) {
    zeltara::test::ShellHarness harness;
    harness.model->isOpening = false;
    zeltara::MainWindow window(*harness.model, harness.defaults);
    window.show();
    const auto welcome = [&] { return window.findChild<zeltara::WelcomeScreen*>(); };
    EXPECT_EQ(welcome(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dashboard"));
    command(window, QStringLiteral("Welcome to Zelt…"))->trigger();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return welcome() && welcome()->isVisible(); }));
    // The flow takes the whole window: the title is the flow's, not the screen's behind it.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Welcome to Zelt"));
    QPointer<zeltara::WelcomeScreen> first = welcome();
    harness.model->showWelcome = false;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dashboard"));
    // The ended flow is deleted once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    harness.model->showWelcome = true;
    ASSERT_TRUE(zelt::test::waitUntil([&] { return welcome() != nullptr; }));

    QAction* settings = command(window, QStringLiteral("Settings…"));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_EQ(settings->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    settings->trigger();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return window.sheets().sheet("settings") != nullptr; }));
    window.sheets().sheet("settings")->reject();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return !harness.model->showSettings(); }));
}

// Closing Settings, a window of its own, leaves the focus where the user went on working in the
// main window, not where it was when Settings opened.
TEST(MainWindow, ClosingSettingsLeavesTheFocusWhereTheUserWorksMeanwhile) {
    zeltara::test::ShellHarness harness;
    harness.model->isOpening = false;
    zeltara::MainWindow window(*harness.model, harness.defaults);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    QToolButton* buttons[2];
    for (QToolButton*& button : buttons) {
        button = new QToolButton(window.findChild<zeltara::ScreenHost*>());
        button->setFocusPolicy(Qt::StrongFocus);
        button->show();
    }
    buttons[0]->setFocus();
    command(window, QStringLiteral("Settings…"))->trigger();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return window.sheets().sheet("settings") != nullptr; }));
    QDialog* settings = window.sheets().sheet("settings");
    ASSERT_TRUE(zelt::test::waitUntil([&] { return QGuiApplication::focusWindow() == settings->windowHandle(); }));
    window.activateWindow();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), buttons[1]);
    settings->reject();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return !harness.model->showSettings(); }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
}

// Settings is a window of its own beside the main window, not a sheet that holds it: the main
// window stays usable, Settings… brings the open one forward, and Ctrl+Q typed in Settings quits.
TEST(MainWindow, QuitWorksWhileSettingsIsOpen) {
    zeltara::test::ShellHarness harness;
    harness.model->isOpening = false;
    zeltara::MainWindow window(*harness.model, harness.defaults);
    window.show();
    command(window, QStringLiteral("Settings…"))->trigger();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return window.sheets().sheet("settings") != nullptr; }));
    QDialog* settings = window.sheets().sheet("settings");
    ASSERT_TRUE(zelt::test::waitUntil([&] { return settings->isVisible(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window is not blocked";
    // A picture taken meanwhile is of the settings window.
    zeltara::MainWindowHost host;
    host.setWindow(&window);
    zelt::test::TempDir dir;
    const QString picture = QString::fromStdString((dir / "settings.png").string());
    ASSERT_TRUE(host.writePicture(picture));
    EXPECT_EQ(QImageReader(picture).size(), settings->size() * settings->devicePixelRatio());
    // Asked for again from the main window, the open Settings comes to the front.
    const auto focusedIn = [](const QWidget& w) { return QGuiApplication::focusWindow() == w.windowHandle(); };
    window.activateWindow();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return focusedIn(window); }));
    command(window, QStringLiteral("Settings…"))->trigger();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return focusedIn(*settings); }));
    EXPECT_EQ(window.sheets().sheet("settings"), settings);
    QTest::keyClick(settings, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(zelt::test::waitUntil([&] { return harness.terminated == 1; }));
}

}  // namespace

#include <QApplication>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Background/GuiWatchdog.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/LaunchArguments.hpp"
#include "Zeltara/Model/SettingsUserDefaults.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/UnattendedRun.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/MainWindowHost.hpp"
#include "Zeltara/Shell/ScreenTable.hpp"
#include "Zeltara/Shell/SingleInstance.hpp"
#include "Zeltara/Views/AppMark.hpp"
#include "Zeltara/Views/Look.hpp"

int main(int argc, char* argv[]) {
    // "--needs-setup" prints "yes" when a start would show the welcome (no folder chosen or
    // found), otherwise "no", and exits: scripts/run decides with the program's own rule, and
    // without a display, since no window is made.
    if (argc == 2 && std::string_view(argv[1]) == "--needs-setup") {
        std::puts(zelt::LibraryPaths::needsSetup() ? "yes" : "no");
        return 0;
    }
    zelt::calendar::pinLocalZone();
    // Decided before the application object, which needs a platform to start: a scheduled
    // command (cron, a timer, ssh) has no display, and shows no window where there is one.
    const bool unattended =
        zeltara::unattended::asked(zeltara::LaunchArguments(std::vector<std::string>(argv, argv + argc)));
    if (unattended) zeltara::unattended::prepareProcess();
    // The Imaging screen's web view shares the window's GL contexts; set before the application.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelt"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelt"));
    // The installed desktop entry (zelt.desktop): Wayland matches the window to it by this name,
    // X11 by the window's class, which is the application name above (its StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("zelt"));
    // Debug builds log any turn of the event loop that holds the GUI thread too long.
    zeltara::GuiWatchdog watchdog;

    zeltara::SettingsUserDefaults stored;
    zeltara::StandardDefaults defaults(zeltara::LaunchArguments(std::vector<std::string>(argv, argv + argc)), stored);
    // One Zelt per user: a later start hands its files to the running one and ends here. Runs
    // that take no part never look for the runtime folder, which a scheduled run has not.
    const bool takesPart = zeltara::SingleInstance::takesPart(defaults.arguments());
    zeltara::SingleInstance instance(takesPart ? zeltara::SingleInstance::socketPathOfThisRun() : QString());
    if (takesPart && instance.start(zeltara::SingleInstance::handedFiles(defaults.arguments())) ==
                         zeltara::SingleInstance::Start::handedOver) {
        return 0;
    }
    zeltara::look::apply(app, zeltara::look::chosen(defaults.arguments().value("appearance"), QApplication::palette()));
    QApplication::setWindowIcon(zeltara::look::appIcon());

    // The one model of the run, created before the window that shows it.
    zeltara::MainWindowHost windows;
    zeltara::AppModelEnvironment environment;
    environment.defaults = &defaults;
    environment.windows = &windows;
    // The one conversation of the run, which the model and, through it, the shell use.
    environment.conversation = zeltara::makeConversation();
    zeltara::AppModel model(std::move(environment));

    zeltara::MainWindow window(model, defaults);
    windows.setWindow(&window);
    window.show();
    // A backup file a later start handed over opens here; the window comes to the front.
    QObject::connect(&instance, &zeltara::SingleInstance::handed, &window, [&window](const QStringList& files) {
        std::vector<std::string> words;
        for (const QString& file : files) words.push_back(file.toStdString());
        window.takeHandedFiles(words);
    });
    // A main window is open shortly after launch, whatever happened to the first one.
    QTimer::singleShot(400, &window, [&window] {
        if (!window.isVisible()) window.show();
    });

    const int status = QApplication::exec();
    // A picture's or an unattended run leaves the size the user chose alone.
    if (!defaults.arguments().value("snapshot") && !unattended) window.rememberSize();
    // Every quit path ends here: sheets, the palette and running work are put away first.
    model.prepareToQuit();
    windows.closeSheetsAndPanels();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}

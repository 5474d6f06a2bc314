/*
 * Wires up settings, window and model, runs the event loop and drains the background work before
 * anything is destroyed. The locals are destroyed in reverse order, so the model goes first and
 * the settings and window host it was given outlive it.
 */
#include <QApplication>
#include <QThreadPool>

#include <string>
#include <vector>

#include "Zeltara/App/MainWindow.hpp"
#include "Zeltara/App/MainWindowHost.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/LaunchArguments.hpp"
#include "Zeltara/Model/SettingsUserDefaults.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelt"));

    zeltara::SettingsUserDefaults stored;
    zeltara::StandardDefaults defaults(zeltara::LaunchArguments(std::vector<std::string>(argv, argv + argc)), stored);

    zeltara::MainWindow window;
    zeltara::MainWindowHost windows(window);
    window.show();

    zeltara::AppModelEnvironment environment;
    environment.defaults = &defaults;
    environment.windows = &windows;
    zeltara::AppModel model(std::move(environment));
    window.bind(model);

    const int status = QApplication::exec();
    // Every background job hands its result back before the model goes away.
    model.prepareToQuit();
    // Blocks until the global pool is empty, so a job that never ends would keep the process
    // alive.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}

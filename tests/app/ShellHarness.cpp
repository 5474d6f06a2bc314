#include "tests/app/ShellHarness.hpp"

#include <QApplication>
#include <QElapsedTimer>

#include "Zeltara/Model/AppModelEnvironment.hpp"

namespace zeltara::test {

ShellHarness::ShellHarness(LaunchArguments arguments) : defaults(std::move(arguments), stored) {
    AppModelEnvironment env;
    env.defaults = &defaults;
    env.loadSettings = [] { return zelt::Settings(); };
    env.needsSetup = [] { return true; };
    env.terminate = [] {};
    env.exitProcess = [](int) {};
    env.hasFullDiskAccess = [] { return true; };
    model = std::make_unique<AppModel>(std::move(env));
    model->showWelcome = false;
}

ShellHarness::~ShellHarness() {
    QApplication::processEvents();
    model.reset();
}

void spinEvents(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace zeltara::test

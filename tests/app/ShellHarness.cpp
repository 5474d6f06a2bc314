/*
 * Builds an AppModel on in-memory defaults and a temporary support folder, with quits counted
 * instead of carried out.
 */
#include "tests/app/ShellHarness.hpp"

#include <QCoreApplication>

#include "Zeltara/Model/AppModelEnvironment.hpp"

namespace zeltara::test {

ShellHarness::ShellHarness(LaunchArguments arguments) : defaults(std::move(arguments), stored) {
    AppModelEnvironment env;
    env.defaults = &defaults;
    env.loadSettings = [] { return zelt::Settings(); };
    env.needsSetup = [] { return true; };
    env.supportDir = [this] { return dir / "support"; };
    env.terminate = [this] { ++terminated; };
    env.exitProcess = [](int) {};
    env.hasFullDiskAccess = [] { return true; };
    model = std::make_unique<AppModel>(std::move(env));
    model->showWelcome = false;
}

ShellHarness::~ShellHarness() {
    // Events still queued run while the model exists; after the reset they could reach a model
    // already destroyed.
    QCoreApplication::processEvents();
    model.reset();
}

}  // namespace zeltara::test

// Opening the settings window: from its creation until the settings file and the keyring have
// been read into the form, on a settings folder of its own, with the system's keyring; then
// the same with a keyring that takes three seconds to answer, where the window must still be
// up at once. Prints the median and the slowest of each over the runs.
//   zelt_settings_bench [--runs N]

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/platform/LibsecretStore.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Settings/SettingsWindow.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"

namespace {

using zeltara::SettingsWindow;

double milliseconds(qint64 nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

struct Timing {
    double shown = 0;   // the window is on screen
    double loaded = 0;  // the form holds the settings
};

// One window opened and filled; the event loop runs until the form is read.
Timing openOnce(zeltara::AppModel& model) {
    QElapsedTimer timer;
    timer.start();
    SettingsWindow window(model);
    window.show();
    Timing timing;
    timing.shown = milliseconds(timer.nsecsElapsed());
    while (!window.isLoaded()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    timing.loaded = milliseconds(timer.nsecsElapsed());
    return timing;
}

void report(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %s ms, slowest %s ms\n", what, zelt::numbers::fixed(values[values.size() / 2], 2).c_str(),
                zelt::numbers::fixed(values.back(), 2).c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir support;
    zelt::Settings stored;
    stored.pdfPasswords = {"alpha", "beta"};
    stored.save(support.path().toStdString(), zelt::systemSecretStore());

    zeltara::InMemoryUserDefaults storedDefaults;
    zeltara::StandardDefaults defaults(zeltara::LaunchArguments(), storedDefaults);
    std::chrono::milliseconds stall{0};
    zeltara::AppModelEnvironment env;
    env.defaults = &defaults;
    env.needsSetup = [] { return true; };
    const std::string folder = support.path().toStdString();
    env.loadSettings = [folder, &stall] {
        if (stall.count() > 0) std::this_thread::sleep_for(stall);
        return zelt::Settings::load(folder, zelt::systemSecretStore());
    };
    env.saveSettings = [folder](const zelt::Settings& settings) {
        return settings.save(folder, zelt::systemSecretStore());
    };
    zeltara::AppModel model(std::move(env));

    // The keyring's first answer (its connection) is not part of opening the window.
    zelt::systemSecretStore().canStore();
    openOnce(model);

    std::vector<double> shown;
    std::vector<double> loaded;
    for (int i = 0; i < runs; ++i) {
        const Timing timing = openOnce(model);
        shown.push_back(timing.shown);
        loaded.push_back(timing.loaded);
    }
    std::printf("keyring: %s\n", zelt::systemSecretStore().canStore() ? "the system keyring" : "none (settings file)");
    report("settings window shown", shown);
    report("settings window filled (file and keyring read)", loaded);

    stall = std::chrono::milliseconds(3000);
    std::vector<double> stalledShown;
    std::vector<double> stalledLoaded;
    for (int i = 0; i < 3; ++i) {
        const Timing timing = openOnce(model);
        stalledShown.push_back(timing.shown);
        stalledLoaded.push_back(timing.loaded);
    }
    report("shown with a keyring stalled for 3 s", stalledShown);
    report("filled with a keyring stalled for 3 s", stalledLoaded);
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

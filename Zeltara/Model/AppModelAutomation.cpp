/*
 * Three launch-time routines driven by chains of single-shot timers: writing a picture of the main
 * window, touring the screens while timing each switch, and building screens ahead of use. Each
 * step schedules the next, so control returns to the event loop in between. The waits come from
 * env_->timings, apart from the requested snapshot delay and the tour's 1 ms hops. The timers use
 * the model as their context object, so Qt drops pending callbacks once it is destroyed.
 */
#include <QTimer>

#include <memory>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/WindowHost.hpp"

namespace zeltara {
namespace {

// The cast drops any fraction of a millisecond: 0.0015 seconds becomes 1 ms.
std::chrono::milliseconds milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

// "800x600" gives (800, 600). Pieces that do not parse are skipped, and anything but exactly two
// numbers gives no size, so "800x600x2" is refused.
std::optional<std::pair<double, double>> AppModel::snapshotSize(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<double> numbers;
    for (const std::string& piece : zelt::text::splitKeepingEmpty(*text, 'x')) {
        if (auto number = zelt::numbers::parseDouble(piece)) numbers.push_back(*number);
    }
    if (numbers.size() != 2) return std::nullopt;
    return std::pair(numbers[0], numbers[1]);
}

void AppModel::snapshotIfAsked(const LaunchArguments& arguments) {
    const auto path = arguments.value("snapshot");
    if (!path) return;
    double delay = 5;
    if (auto text = arguments.value("snapshotDelay")) {
        // A negative or unparsable delay leaves the default of 5 seconds in place.
        if (auto seconds = zelt::numbers::parseDouble(*text); seconds && *seconds >= 0) delay = *seconds;
    }
    const auto size = snapshotSize(arguments.value("snapshotSize"));
    const bool quit = arguments.contains("snapshotQuit");
    QTimer::singleShot(env_->timings.snapshotFirstWait, this, [this, path, delay, size, quit] {
        // Looked up afresh in each callback, since the window may have gone during the wait.
        WindowHost* windows = env_->windows;
        if (!windows || !windows->hasMainWindow()) return;
        if (size) windows->resizeMainWindow(size->first, size->second);
        // The delay starts after the resize, giving the window time to lay itself out at the new
        // size.
        QTimer::singleShot(milliseconds(delay), this, [this, path, quit] {
            WindowHost* windows = env_->windows;
            if (!windows || !windows->hasMainWindow()) return;
            windows->writePicture(QString::fromStdString(*path));  // an unwritable path still logs
            append("Wrote window snapshot to " + *path);
            if (quit) quitNow();
        });
    });
}

void AppModel::perfTour() {
    // Every screen in navigation order, then back to the dashboard; each switch is timed over
    // two turns of the event loop, less the two 1 ms hops.
    std::vector<SidebarItem> tourOrder = screens.navigation;
    tourOrder.push_back(SidebarItem::dashboard);
    auto step = std::make_shared<std::function<void(int, std::size_t)>>();
    // The step holds itself weakly; the pending timer holds it strongly.
    *step = [this, tourOrder, weak = std::weak_ptr(step)](int pass, std::size_t index) {
        // The strong reference passes from timer to timer and keeps the function alive; when the
        // last one lets go, it is freed. A strong self-capture would be a cycle that never ends.
        const auto step = weak.lock();
        if (index == tourOrder.size()) {
            // The first round restarts at index 0 as round 2; three navigation screens plus the
            // dashboard make eight switches.
            if (pass == 1) {
                (*step)(2, 0);
            } else {
                perf("tour finished", 0);
            }
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const SidebarItem screen = tourOrder[index];
        selection = screen;
        QTimer::singleShot(1, this, [this, step, pass, index, start, screen] {
            QTimer::singleShot(1, this, [this, step, pass, index, start, screen] {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                perf("switch to " + std::string(rawID(screen)) + " (round " + zelt::numbers::integer(pass) + ")",
                     seconds - 0.002);
                // Scheduled after the measurement, so the gap is not counted in the switch time.
                QTimer::singleShot(env_->timings.tourGap, this, [step, pass, index] { (*step)(pass, index + 1); });
            });
        });
    };
    QTimer::singleShot(env_->timings.tourStart, this, [step] { (*step)(1, 0); });
}

void AppModel::prewarmScreens(bool skip) {
    if (skip) return;
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    *step = [this, prewarmOrder = screens.prewarm, weak = std::weak_ptr(step)](std::size_t index) {
        const auto step = weak.lock();
        while (index < prewarmOrder.size() && mounted().count(prewarmOrder[index])) ++index;
        if (index == prewarmOrder.size()) {
            perf("all screens built", std::chrono::duration<double>(std::chrono::steady_clock::now() - launchedAt_).count());
            return;
        }
        // One screen per step; mounted is read again next time, so screens opened meanwhile are
        // skipped.
        mounted.modify([&](std::set<SidebarItem>& set) { set.insert(prewarmOrder[index]); });
        QTimer::singleShot(env_->timings.prewarmGap, this, [step, index] { (*step)(index + 1); });
    };
    QTimer::singleShot(env_->timings.prewarmStart, this, [step] { (*step)(0); });
}

}  // namespace zeltara

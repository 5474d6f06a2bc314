// Pictures the imaging views on the Medical folder that "Zelt_ROOT" names (or the remembered
// one), in a window of their own:
//   zeltara_imaging_pictures -view slices|pictures [-xrayCompare 1] [-appearance light|dark]
//                            -snapshot out.png [-snapshotSize 1180x760]
// "slices" shows the first study with a slice series, "pictures" the first with two or more
// single pictures (else one). Runs offscreen like the application's own snapshots.

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Imaging/RadiographPane.hpp"
#include "Zeltara/Imaging/RadiographViewer.hpp"
#include "Zeltara/Imaging/SliceArea.hpp"
#include "Zeltara/Imaging/SliceBrowser.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/LaunchArguments.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Views/Look.hpp"

using namespace zeltara;

namespace {

// Runs the event loop until `done` holds or `seconds` pass.
template <class Done>
bool waitFor(Done done, int seconds) {
    // The condition is tested before the clock, so one that already holds returns true at once.
    // Each turn handles pending events for about 20 ms at most and tests again, which lets the
    // work waited for deliver its results on this thread.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QSize sizeOf(const std::optional<std::string>& text) {
    // "1180x760" splits at position 4 into 1180 and 760. A missing argument, or a text without an
    // "x", gives the same default size.
    const std::string value = text.value_or("1180x760");
    const auto x = value.find('x');
    if (x == std::string::npos) return {1180, 760};
    return {std::stoi(value.substr(0, x)), std::stoi(value.substr(x + 1))};
}

}  // namespace

int main(int argc, char* argv[]) {
    zelt::calendar::pinLocalZone();
    QApplication app(argc, argv);
    InMemoryUserDefaults stored;
    StandardDefaults defaults(LaunchArguments(std::vector<std::string>(argv, argv + argc)), stored);
    // Set before any widget is made, because the views read their fonts and colours while they are
    // being built.
    look::apply(app, look::chosen(defaults.arguments().value("appearance"), QApplication::palette()));
    const std::string view = defaults.arguments().value("view").value_or("pictures");
    const auto snapshot = defaults.arguments().value("snapshot");
    // The output path is the one argument that must be given. A usage error ends with 2, later
    // failures with 1.
    if (!snapshot) {
        std::fprintf(stderr, "usage: zeltara_imaging_pictures -view slices|pictures -snapshot out.png\n");
        return 2;
    }

    AppModelEnvironment environment;
    // The environment holds only the address, so the defaults are declared before the model and
    // outlive it.
    environment.defaults = &defaults;
    AppModel model(std::move(environment));
    // Both conditions are needed: the list may be empty while the library is still opening. A
    // library without studies waits out the full minute before the message.
    if (!waitFor([&] { return !model.isOpening() && !model.studies().empty(); }, 60)) {
        std::fprintf(stderr, "no imaging study in the library\n");
        return 1;
    }

    // Points into the model's list, so it is valid only until that list is replaced. It is used up
    // before waitFor() runs events again.
    const zelt::ImagingStudy* chosen = nullptr;
    for (const auto& study : model.studies()) {
        // Any view other than "slices" counts as pictures. This first pass wants two of them, so
        // that there is something to compare.
        const bool fits = view == "slices" ? !study.sliceStacks().empty() : study.pictureFiles().size() >= 2;
        if (fits && !chosen) chosen = &study;
    }
    // The second pass settles for a single picture, and is skipped for slices or when the first
    // pass found a study.
    for (const auto& study : model.studies()) {
        if (!chosen && view != "slices" && !study.pictureFiles().empty()) chosen = &study;
    }
    if (!chosen) {
        std::fprintf(stderr, "no study for the view \"%s\"\n", view.c_str());
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QString::fromStdString(chosen->displayTitle()));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(sizeOf(defaults.arguments().value("snapshotSize")));
    std::function<bool()> ready;
    if (view == "slices") {
        auto* browser = new SliceBrowser(model, chosen->sliceStacks(), &window);
        layout->addWidget(browser);
        ready = [browser] { return !browser->area().image().isNull(); };
    } else {
        auto* viewer = new RadiographViewer(model, chosen->pictureFiles(), &window);
        layout->addWidget(viewer);
        ready = [viewer] {
            // The second pane counts only while comparing; otherwise it has nothing that must be
            // waited for.
            const bool second = !viewer->state().compare || viewer->pane(1).canvas().shown().has_value();
            return viewer->pane(0).canvas().shown().has_value() && second && !viewer->info().empty();
        };
    }
    window.show();
    // Running out of time only prints a warning: the snapshot is still taken with whatever is
    // there. This also happens when info() stays empty.
    if (!waitFor(ready, 30)) std::fprintf(stderr, "the pictures were not all decoded in time\n");
    // Thumbnails and the zoom read-outs arrive a turn later.
    waitFor([] { return false; }, 1);
    const QString path = QString::fromStdString(*snapshot);
    // grab() renders the widget tree itself, so no real screen is needed, and save() picks the
    // image format from the file's extension.
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", snapshot->c_str());
        return 1;
    }
    // The path goes to standard output and the messages to standard error, so a script can read
    // the path alone.
    std::printf("%s\n", snapshot->c_str());
    window.close();
    model.prepareToQuit();
    // Work still in the thread pool finishes here, while the model and the application exist; both
    // are destroyed on return.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

// The dashboard's first show on a copy of the sample library, offscreen, with the day pinned
// to the sample's and the eight default measurements pinned: the GUI thread's time from the
// screen's creation to its first drawn frame (goal: 150 ms), the time until the trends grid
// holds its eight cards, and the longest single turn of the event loop on the way.
//   zelt_dashboard_show_bench [--library FOLDER] [--runs N]

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Dashboard/DashboardScreen.hpp"
#include "Zeltara/Dashboard/MetricGrid.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "tests/model/ModelHarness.hpp"

namespace {

namespace fs = std::filesystem;

struct Run {
    double firstFrame = 0;  // ms
    double eightCards = 0;  // ms
    double longestTurn = 0;  // ms
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ms(double value) { return zelt::numbers::fixed(value, 1) + " ms"; }

Run showOnce(zeltara::AppModel& model) {
    Run run;
    QElapsedTimer clock;
    clock.start();
    auto* screen = new zeltara::dashboard::DashboardScreen(model);
    screen->resize(1440, 900);
    screen->show();
    screen->grab();  // draws the first frame
    run.firstFrame = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const auto done = [&] {
        return screen->loaded() && screen->trendsGrid() && screen->trendsGrid()->cards().size() >= 8;
    };
    while (!done() && clock.elapsed() < 60'000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        run.longestTurn = std::max(run.longestTurn, static_cast<double>(turn.nsecsElapsed()) / 1e6);
        QThread::usleep(200);
    }
    run.eightCards = done() ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
    delete screen;
    QCoreApplication::processEvents();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fs::path library = ZELT_BENCH_SAMPLE_LIBRARY;
    int runs = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) library = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    }
    if (!fs::exists(library / "Zelt" / "Data" / "health.sqlite")) {
        std::cerr << "no sample library at " << library << " (build zelt-sample-library first)\n";
        return 1;
    }
    QApplication app(argc, argv);
    zeltara::test::Harness harness{{{"now", "2026-11-20"}}};
    fs::copy(library, harness.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    zeltara::AppModel& model = harness.startAndSettle();
    showOnce(model);  // the first show loads fonts and icons once for the process

    std::vector<double> frames, cards, turns;
    for (int i = 0; i < runs; ++i) {
        const Run run = showOnce(model);
        frames.push_back(run.firstFrame);
        cards.push_back(run.eightCards);
        turns.push_back(run.longestTurn);
    }
    std::cout << "dashboard first show, " << runs << " runs on " << library.string() << "\n"
              << "  first frame:        median " << ms(median(frames)) << ", slowest "
              << ms(*std::max_element(frames.begin(), frames.end())) << " (goal: 150 ms)\n"
              << "  eight trend cards:  median " << ms(median(cards)) << ", slowest "
              << ms(*std::max_element(cards.begin(), cards.end())) << "\n"
              << "  longest event-loop turn meanwhile: median " << ms(median(turns)) << ", slowest "
              << ms(*std::max_element(turns.begin(), turns.end())) << "\n";
    return 0;
}

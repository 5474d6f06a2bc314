// The Activity screen's reads and drawing on the health benchmark's library: a synthetic phone
// health export (export.xml of about 1 GB, some 2.8 million records) imported once into a fresh
// library, then timed, each the median of several runs:
//   - the overview read of the list (types, last import, workouts, latest values, sparklines);
//   - the daily rows of step counts over all time (the export covers about six years);
//   - the single readings of the type with the most of them over all time as the metric pane
//     shows them (read, grouped for the chart by period, tiles, readings table sorted and its
//     first screen of rows asked for), with the peak memory of the whole program (the import
//     runs in a child process, so it does not count);
//   - one ECG window (2,560 points) drawn offscreen;
//   - 5,000 workouts filtered by a period and sorted by each column.
//
//   zelt_activity_bench [--bytes B] [--dir FOLDER] [--pairs P]
//
// B is the size of export.xml (default 1,000,000,000); P the runs of each timing (at least 5).
// Each timing prints its median wall time with the range, then the median CPU time of the
// program (SQLite reads on the calling thread), which a loaded machine does not inflate.

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Activity/ActivityOverview.hpp"
#include "Zeltara/Health/EcgPlot.hpp"
#include "Zeltara/Health/HealthSeries.hpp"
#include "Zeltara/Health/MetricRules.hpp"
#include "Zeltara/Health/SampleChart.hpp"
#include "Zeltara/Health/Workouts.hpp"
#include "Zeltara/Views/ReadingsTableModel.hpp"
#include "bench/BenchRun.hpp"
#include "bench/SyntheticHealthExport.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using bench::seconds;

namespace {

// Wall and CPU seconds of each run: the machine is shared, so the wall time alone says little.
struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double cpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string ms(const Times& times) {
    const bench::Spread spread = bench::spreadOf(times.wall);
    return numbers::fixed(spread.median * 1000, 1) + " ms (" + numbers::fixed(spread.lowest * 1000, 1) + "-" +
           numbers::fixed(spread.highest * 1000, 1) + " ms), CPU " +
           numbers::fixed(bench::spreadOf(times.cpu).median * 1000, 1) + " ms";
}

Times repeat(int runs, const std::function<void()>& work) {
    Times times;
    for (int i = 0; i < runs; ++i) {
        const double cpu = cpuSeconds();
        times.wall.push_back(seconds(work));
        times.cpu.push_back(cpuSeconds() - cpu);
    }
    return times;
}

double peakMB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the application does at start: local times without a look at /etc/localtime each time.
    calendar::pinLocalZone();
    const bench::RunOptions options = bench::parseRunOptions(argc, argv, 1'000'000'000);
    const bench::WorkFolder folder(options, "zelt-activity-bench-");
    if (!folder.path) return 1;
    const fs::path medical = *folder.path;
    const fs::path zip = medical / "export.zip";
    const bench::SyntheticHealthExport generated = bench::writeSyntheticHealthExport(zip, options.bytes);
    std::cout << "export.xml " << generated.records << " records\n" << std::flush;

    // The import in a child, so that this program's peak memory is the reads' alone.
    const pid_t child = ::fork();
    if (child == 0) {
        Library library(LibraryPaths(medical), false);
        AppleHealthImporter(library).run(zip, true);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "the import failed\n";
        return 1;
    }
    QApplication application(argc, argv);
    Library library(LibraryPaths(medical), true);
    Database& db = library.db();
    const int runs = options.pairs;
    const Date now = calendar::dateOf(std::chrono::system_clock::now());

    zeltara::activity::ActivityOverview overview;
    const auto overviewTimes = repeat(runs, [&] { overview = zeltara::activity::readOverview(db, now, nullptr); });
    std::cout << "overview read (" << overview.types.size() << " types, " << overview.recent.size()
              << " latest values): " << ms(overviewTimes) << "\n";

    zeltara::activity::SeriesResult days;
    const zeltara::activity::SeriesRequest steps{{"HKQuantityTypeIdentifierStepCount"}, "Steps", false, true, {}};
    const auto dayTimes = repeat(runs, [&] { days = zeltara::activity::readSeries(db, steps, nullptr); });
    std::cout << "daily rows of step counts, all time (" << days.readings->size() << " days): " << ms(dayTimes) << "\n";

    const auto biggest = db.query("SELECT type, COUNT(*) AS n FROM health_samples WHERE value_num IS NOT NULL "
                                  "GROUP BY type ORDER BY n DESC LIMIT 1",
                                  {});
    if (!biggest.empty()) {
        const std::string type = biggest.front().string("type").value_or("");
        const double before = peakMB();
        const auto facts = zeltara::activity::metricFacts(type, {});
        std::size_t count = 0;
        std::size_t chartPoints = 0;
        std::size_t cells = 0;
        const Times sampleTimes = repeat(runs, [&] {
            // As the pane's load and its build on the GUI thread do.
            const auto result = zeltara::activity::readSeries(db, {{type}, type, true, false, {}, true}, nullptr);
            const auto series = zeltara::activity::smoothSamples(*result.readings, result.series.front(),
                                                                 zeltara::Smoothing::automatic);
            const auto tiles = zeltara::activity::sampleTiles(
                *result.readings, facts, zeltara::activity::sampleUnit(facts, *result.readings), "all time");
            zeltara::ReadingsTableModel model;
            model.setRows(result.readings, zeltara::readings::Layout::readings, "Value");
            for (int row = 0; row < std::min(model.rowCount(), 12); ++row) {
                for (int column = 0; column < model.columnCount(); ++column) {
                    cells += model.data(model.index(row, column), Qt::DisplayRole).toString().isEmpty() ? 0 : 1;
                }
            }
            count = static_cast<std::size_t>(model.rowCount());
            chartPoints = series.empty() || tiles.empty() ? 0 : series.front().points.size();
        });
        std::cout << "single readings of " << type << ", all time, as the pane shows them (" << count
                  << " readings, " << chartPoints << " chart points, " << cells << " cells asked for): " << ms(sampleTimes)
                  << "; peak memory " << numbers::fixed(peakMB(), 0) << " MB ("
                  << numbers::fixed(before, 0) << " MB before)\n";
    }

    std::vector<double> ecg(15'360);
    for (std::size_t i = 0; i < ecg.size(); ++i) ecg[i] = 800 * std::sin(static_cast<double>(i) / 30.0);
    zeltara::activity::EcgPlot plot;
    plot.resize(860, 260);
    QImage image(860, 260, QImage::Format_ARGB32_Premultiplied);
    const auto drawTimes = repeat(std::max(runs, 30), [&] {
        plot.setPoints(zeltara::activity::windowPoints(ecg, 512, 10));
        plot.render(&image);
    });
    std::cout << "one ECG window (" << plot.points().size() << " points) drawn: " << ms(drawTimes) << "\n";

    std::vector<zeltara::activity::Workout> workouts;
    bench::Random random;
    for (int i = 0; i < 5'000; ++i) {
        const long long day = 20'000 - i;
        workouts.push_back({i, ISO::dayAfterEpoch(day) + "T07:" + std::to_string(10 + i % 50) + ":00+01:00",
                            i % 3 ? "Running" : "Cycling", static_cast<double>(random.between(10, 120)),
                            random.between(0, 300) / 10.0, static_cast<double>(random.between(0, 900)),
                            static_cast<double>(random.between(0, 180)), static_cast<double>(random.between(0, 200)),
                            i % 2 ? "Watch" : "Phone"});
    }
    std::size_t kept = 0;
    const auto workoutTimes = repeat(std::max(runs, 20), [&] {
        using zeltara::activity::WorkoutColumn;
        for (WorkoutColumn column : {WorkoutColumn::date, WorkoutColumn::activity, WorkoutColumn::duration,
                                     WorkoutColumn::heartRate, WorkoutColumn::source}) {
            kept = zeltara::activity::keptWorkouts(workouts, {"2010-01-01", "9999"}, {column, false}).size();
        }
    });
    std::cout << "5,000 workouts filtered and sorted by five columns (" << kept << " kept each time): "
              << ms(workoutTimes) << "\n";
    return 0;
}

// The dashboard's background load (counts, upcoming entries, the eight default pinned
// measurements and the Apple Health averages) with the day pinned to the sample's: on the
// sample library, read-only (goal: 300 ms a load), and on a synthetic library of 2,000
// processed documents with ten years of daily health rows (goal: 600 ms a load).
//   zelt_dashboard_bench [--library FOLDER] [Google Benchmark arguments]

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Dashboard/DashboardData.hpp"
#include "bench/SyntheticFolder.hpp"
#include "bench/SyntheticLibrary.hpp"

namespace {

std::filesystem::path library = ZELT_BENCH_SAMPLE_LIBRARY;

// The pins of a new installation.
const std::vector<std::string> pinned{"HbA1c", "LDL cholesterol", "Triglycerides", "Weight",
                                      "Blood pressure systolic", "Glucose (fasting)", "Resting heart rate",
                                      "Creatinine"};

// Loads from the Medical folder's index, read-only, on the sample's day.
void timeLoads(benchmark::State& state, const std::filesystem::path& root) {
    zelt::Database db(root / "Zelt" / "Data" / "health.sqlite", true);
    const zelt::Date now = zelt::calendar::localMidnight(2026, 11, 20).value();
    std::size_t metrics = 0;
    for (auto _ : state) {
        const auto data = zeltara::dashboard::DashboardData::load(db, pinned, now, nullptr);
        metrics = data.metrics.size();
        benchmark::DoNotOptimize(metrics);
    }
    state.counters["metrics"] = static_cast<double>(metrics);
}

void DashboardLoadSample(benchmark::State& state) { timeLoads(state, library); }
BENCHMARK(DashboardLoadSample)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A temporary Medical folder: the synthetic documents indexed, and every health type of the
// catalogue with a daily row for ten years up to the day before the pinned day (one reading a
// day as well for the types read reading by reading).
struct SyntheticFixture {
    zelt::bench::SyntheticFolder synthetic{"dashboard", {.documents = 2000}};

    SyntheticFixture() { zelt::bench::writeSyntheticHealth(synthetic.library().db(), 20776); }  // up to 2026-11-19
};

void DashboardLoadSynthetic(benchmark::State& state) {
    static SyntheticFixture fixture;
    timeLoads(state, fixture.synthetic.root());
}
BENCHMARK(DashboardLoadSynthetic)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) library = argv[++i];
        else rest.push_back(argv[i]);
    }
    if (!std::filesystem::exists(library / "Zelt" / "Data" / "health.sqlite")) {
        std::cerr << "no sample library at " << library << " (build zelt-sample-library first)\n";
        return 1;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The dashboard's background load (counts, upcoming entries, the eight default pinned
// measurements and the Apple Health averages) on the sample library, read-only, with the day
// pinned to the sample's. The goal is 300 ms a load.
//   zelt_dashboard_bench [--library FOLDER] [Google Benchmark arguments]

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Dashboard/DashboardData.hpp"

namespace {

std::filesystem::path library = ZELT_BENCH_SAMPLE_LIBRARY;

// The pins of a new installation.
const std::vector<std::string> pinned{"HbA1c", "LDL cholesterol", "Triglycerides", "Weight",
                                      "Blood pressure systolic", "Glucose (fasting)", "Resting heart rate",
                                      "Creatinine"};

void DashboardLoadSample(benchmark::State& state) {
    zelt::Database db(library / "Zelt" / "Data" / "health.sqlite", true);
    const zelt::Date now = zelt::calendar::localMidnight(2026, 11, 20).value();
    std::size_t metrics = 0;
    for (auto _ : state) {
        const auto data = zeltara::dashboard::DashboardData::load(db, pinned, now, nullptr);
        metrics = data.metrics.size();
        benchmark::DoNotOptimize(metrics);
    }
    state.counters["metrics"] = static_cast<double>(metrics);
}
BENCHMARK(DashboardLoadSample)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

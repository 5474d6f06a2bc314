// The one-page summary's costs: one layout of a full record, the worst-case fit (every level
// too tall, then the scaled steps) and writing the PDF with its poppler check. Offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/SummaryPageLayout.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "tests/visitsummary/SummaryFixtures.hpp"

using namespace zeltara::visitsummary;

namespace {

void layoutOne(benchmark::State& state) {
    const auto page = test::pageOf(test::longSummary());
    for (auto _ : state) benchmark::DoNotOptimize(layoutPage(page, a4, false).height);
}
BENCHMARK(layoutOne)->Unit(benchmark::kMillisecond);

void worstCaseFit(benchmark::State& state) {
    const auto page = test::pageOf(test::longSummary(3));
    int measurements = 0;
    for (auto _ : state) measurements = fitPage(page, a4).measurements;
    state.counters["layouts"] = measurements;
}
BENCHMARK(worstCaseFit)->Unit(benchmark::kMillisecond);

void pdfWithCheck(benchmark::State& state) {
    const auto summary = test::longSummary();
    const PdfRequest request{.now = *zelt::calendar::localMidnight(2026, 11, 20)};
    for (auto _ : state) benchmark::DoNotOptimize(isCompleteSummaryPdf(summaryPdf(summary, request)));
}
BENCHMARK(pdfWithCheck)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (!loadPageFonts()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The trend chart's cost per frame: preparation (smoothing, domains), the display list and
// drawing it into an offscreen image, for ten years of daily readings with a reference band
// and 50 events; and the hover's hit-test. Runs offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "bench/WidgetBenchMain.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/ChartDomains.hpp"
#include "Zeltara/Views/ChartPainter.hpp"
#include "Zeltara/Views/ChartScene.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SampleCharts.hpp"

using namespace zeltara;

namespace {

// A fixed day instead of the clock's, so the samples, the events and the period's domain fall on
// the same dates in each run and timings stay comparable. It is computed during static
// initialisation, before main is entered.
const zelt::Date now = zelt::calendar::localMidnight(2026, 6, 15).value();

// The callers differ only in the smoothing they pass, so a gap between the automatic and the raw
// timings comes from that choice. The height matches the 300 given to buildScene and to the
// images.
TrendChartInputs tenYears(Smoothing smoothing) {
    TrendChartInputs in;
    in.series = {samples::daily(3650, now, 5.4, SeriesColor::documents, "Glucose", false)};
    in.band = ReferenceBand{4.0, 6.0, "4–6 mmol/L", false};
    in.annotations = samples::events(50, now, 3650);
    in.smoothing = smoothing;
    in.height = 300;
    return in;
}

// Replaces real font measuring with a constant-time rule, which keeps text shaping out of the
// display list's time. It counts bytes, not characters: "4–6 mmol/L" has 10 characters but 12
// bytes in UTF-8, so it comes out 72 wide.
double textWidth(std::string_view text) { return 6.0 * static_cast<double>(text.size()); }

void frame(benchmark::State& state, Smoothing smoothing) {
    const TrendChartInputs in = tenYears(smoothing);
    InMemoryUserDefaults defaults;
    QImage image(900, 300, QImage::Format_ARGB32_Premultiplied);
    const QFont font = look::font(TextStyle::caption2);
    for (auto _ : state) {
        const PeriodContext period{defaults, now};
        const std::vector<ChartSeries> prepared = trend::prepared(in.series, in.smoothing, false, false);
        const DateDomain dates = trend::domainInUse(in, prepared, period);
        // Two hovers are laid out here, while the stages benchmark passes none, so the sum of its
        // stages need not equal this frame.
        const ChartScene scene = trend::buildScene(in, prepared, dates, {ChartHover{0, 10}, ChartHover{0, 20}}, 900, 300, textWidth);
        // The image is reused, so without the fill a frame would be drawn over the one before. Its
        // cost counts as part of the frame.
        image.fill(Qt::white);
        QPainter painter(&image);
        trend::paint(painter, scene, font);
        // Drawing must be finished before the pixels are handed to DoNotOptimize.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The three stages of a frame on their own, to show where its time goes.
void BM_TrendChartStages(benchmark::State& state) {
    // All stages' inputs are built once before the loop, so an iteration pays for its own stage
    // alone. Finding the date domain is timed only as part of the whole frame.
    const TrendChartInputs in = tenYears(Smoothing::automatic);
    InMemoryUserDefaults defaults;
    const PeriodContext period{defaults, now};
    QImage image(900, 300, QImage::Format_ARGB32_Premultiplied);
    const QFont font = look::font(TextStyle::caption2);
    const std::vector<ChartSeries> prepared = trend::prepared(in.series, in.smoothing, false, false);
    const DateDomain dates = trend::domainInUse(in, prepared, period);
    const ChartScene scene = trend::buildScene(in, prepared, dates, {}, 900, 300, textWidth);
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: benchmark::DoNotOptimize(trend::prepared(in.series, in.smoothing, false, false)); break;
            case 1: benchmark::DoNotOptimize(trend::buildScene(in, prepared, dates, {}, 900, 300, textWidth)); break;
            default: {
                image.fill(Qt::white);
                // Destroyed at the end of this block, which ends painting before the next
                // iteration fills the image.
                QPainter painter(&image);
                trend::paint(painter, scene, font);
            }
        }
    }
    state.SetLabel(state.range(0) == 0 ? "prepare" : state.range(0) == 1 ? "display list" : "paint");
}

void BM_TrendChartFrame(benchmark::State& state) { frame(state, Smoothing::automatic); }
void BM_TrendChartFrameRaw(benchmark::State& state) { frame(state, Smoothing::raw); }

// Preparation and scene are made once; only the hit-test is timed.
void hover(benchmark::State& state, Smoothing smoothing) {
    const TrendChartInputs in = tenYears(smoothing);
    InMemoryUserDefaults defaults;
    const std::vector<ChartSeries> prepared = trend::prepared(in.series, in.smoothing, false, false);
    const ChartScene scene = trend::buildScene(in, prepared, trend::domainInUse(in, prepared, {defaults, now}), {}, 900, 300, textWidth);
    double x = 0;
    for (auto _ : state) {
        // Sweeps the pointer across the chart at mid-height: 0, 7.3, 14.6 and so on to 883.3, the
        // first value above 880, then back to 0. It stays inside the 900 width.
        x = x > 880 ? 0 : x + 7.3;
        benchmark::DoNotOptimize(trend::hitTest(prepared, scene.scale, false, {x, 150}));
    }
}

void BM_HoverHitTest(benchmark::State& state) { hover(state, Smoothing::automatic); }
void BM_HoverHitTestRaw(benchmark::State& state) { hover(state, Smoothing::raw); }

BENCHMARK(BM_TrendChartFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendChartFrameRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendChartStages)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverHitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverHitTestRaw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

// The Labs & Vitals screen's hot paths, offscreen, on a synthetic library of 2,000 processed
// documents (150 measurements) with ten years of daily health rows and one measurement of 5,000
// results: a search keystroke over 500 list rows (goal 5 ms), selecting the 5,000-result
// measurement until its pane is drawn (100 ms), a meal, period or smoothing change (50 ms), the
// linked hover's redraw of both charts (8 ms) and the glucose family's lookup (300 ms).
//   zelt_labs_bench [Google Benchmark arguments]

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/WidgetBenchMain.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Labs/LabsDetailPane.hpp"
#include "Zeltara/Labs/LabsList.hpp"
#include "Zeltara/Labs/LabsScreen.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Views/DateBinding.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "bench/SyntheticFolder.hpp"
#include "bench/SyntheticLibrary.hpp"
#include "tests/model/ModelHarness.hpp"

using namespace zeltara;
using namespace zeltara::labs;

namespace {

constexpr long long lastDay = 20776;  // 2026-11-19
const std::string dense = "Potassium";

// The synthetic Medical folder, indexed, with 5,000 results of one more measurement.
struct LabsFolder {
    zelt::bench::SyntheticFolder synthetic{"labs", {.documents = 2000}};

    LabsFolder() {
        zelt::Database& db = synthetic.library().db();
        zelt::bench::writeSyntheticHealth(db, lastDay);
        db.transaction([&] {
            std::vector<std::string> docs;
            for (const zelt::Row& row : db.query("SELECT id FROM documents ORDER BY id", {}))
                docs.push_back(row.string("id").value_or(""));
            for (int i = 0; i < 5000; ++i) {
                const std::string day = zelt::ISO::dayAfterEpoch(lastDay - 5000 + i);
                db.run("INSERT INTO observations (doc_id, page, date, category, name, value_num, value_text, unit, "
                       "ref_range, flag) VALUES (?, 1, ?, 'lab', ?, ?, ?, 'mmol/L', '3.5-5.1', ?)",
                       {docs[static_cast<std::size_t>(i) % docs.size()], day, dense, 3.0 + (i % 25) / 10.0,
                        std::to_string(3.0 + (i % 25) / 10.0), std::string(i % 25 > 21 ? "high" : "normal")});
            }
        });
    }
};

zelt::Library& folder() {
    // An object, not a pointer left behind: its destructor removes the folder at exit.
    static LabsFolder shared;
    return shared.synthetic.library();
}

// The application's model on an empty folder: the screens take their rows and data from the
// benchmark, as they would from the model's loads.
test::Harness& harness() {
    static test::Harness* shared = [] {
        auto* made = new test::Harness;
        made->startAndSettle();
        return made;
    }();
    return *shared;
}

// 500 list rows: the synthetic library's measurements, then copies under other names.
std::vector<Analyte> fiveHundredRows() {
    std::vector<Analyte> loaded = Analyte::loadAll(folder().db());
    std::vector<Analyte> rows = loaded;
    for (int copy = 2; rows.size() < 500; ++copy)
        for (const Analyte& row : loaded) {
            if (rows.size() == 500) break;
            Analyte renamed = row;
            renamed.name += ' ';  // appended in two steps: the concatenated temporary tripped GCC's -Wrestrict
            renamed.name += std::to_string(copy);
            rows.push_back(std::move(renamed));
        }
    return rows;
}

const char* const keystrokes[] = {"c", "ca", "cal", "calc", "calci", "", "t", "tr", "tri", ""};

// The list's rules alone: the rows a search keeps and their sections.
void LabsListRules(benchmark::State& state) {
    const std::vector<Analyte> rows = fiveHundredRows();
    const std::set<std::string> collapsed = initialCollapsed();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string_view text = keystrokes[i++ % std::size(keystrokes)];
        const auto visible = visibleRows(rows, text, "all");
        benchmark::DoNotOptimize(sections(visible, collapsed, text, "all").data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

// A keystroke in the screen's search field: the rules, the list's new sections and its frame.
void LabsSearchKeystroke(benchmark::State& state) {
    AppModel& model = *harness().model;
    model.analytes = fiveHundredRows();
    auto* screen = new LabsScreen(model);
    screen->resize(1280, 800);
    screen->show();
    QApplication::processEvents();
    std::size_t i = 0;
    for (auto _ : state) {
        screen->setFilter(keystrokes[i++ % std::size(keystrokes)]);
        screen->list()->viewport()->repaint();
    }
    delete screen;
    QApplication::processEvents();
}

// The detail pane on its own, as the screen shows it once a load is back.
struct PaneFixture {
    DateBinding selected;
    LabsDetailPane* pane;

    PaneFixture() : pane(new LabsDetailPane(*harness().model, selected)) {
        pane->resize(900, 1000);
        pane->show();
        QApplication::processEvents();
    }
    ~PaneFixture() {
        delete pane;
        QApplication::processEvents();
    }
    void draw() const { pane->repaint(); }
};

// Selecting the 5,000-result measurement: its load (off the GUI thread in the screen) and the
// pane shown with it, drawn.
void LabsSelectDense(benchmark::State& state) {
    PaneFixture fixture;
    zelt::Database& db = folder().db();
    std::size_t readings = 0;
    for (auto _ : state) {
        auto data = std::make_shared<const MetricData>(MetricData::load(db, dense));
        readings = data->groups.size();
        fixture.pane->setData(std::move(data), nullptr);
        fixture.draw();
    }
    state.counters["readings"] = static_cast<double>(readings);
}

// The GUI thread's share of the same: the pane shown with loaded data.
void LabsShowDense(benchmark::State& state) {
    PaneFixture fixture;
    const auto data = std::make_shared<const MetricData>(MetricData::load(folder().db(), dense));
    const auto other = std::make_shared<const MetricData>(MetricData::load(folder().db(), "Sodium"));
    bool flip = false;
    for (auto _ : state) {
        fixture.pane->setData((flip = !flip) ? data : other, nullptr);
        fixture.draw();
    }
}

// One change of the pane's controls on the glucose family: 0 the meal chips, 1 the period,
// 2 the smoothing; each drawn.
void LabsControlChange(benchmark::State& state) {
    PaneFixture fixture;
    AppModel& model = *harness().model;
    fixture.pane->setData(std::make_shared<const MetricData>(MetricData::load(folder().db(), "Glucose")), nullptr);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        switch (state.range(0)) {
            case 0: fixture.pane->setMeals(flip ? std::set<MealTime>{MealTime::fasting} : std::set<MealTime>{}); break;
            case 1: model.defaults().set("range.labs", flip ? "1Y" : "All"); break;
            default: model.defaults().set("labs.smoothing", flip ? "Weekly average" : "Every reading"); break;
        }
        fixture.draw();
    }
    model.defaults().set("range.labs", "All");
    model.defaults().set("labs.smoothing", "Auto");
}

// The hover moving over the main chart while a comparison is shown: the linked date changes and
// both charts redraw.
void LabsLinkedHover(benchmark::State& state) {
    PaneFixture fixture;
    zelt::Database& db = folder().db();
    fixture.pane->setData(std::make_shared<const MetricData>(MetricData::load(db, "Glucose")),
                          std::make_shared<const MetricData>(MetricData::load(db, "Weight")));
    QApplication::processEvents();
    const zelt::Date last = zelt::calendar::localMidnight(2026, 11, 19).value();
    long long step = 0;
    for (auto _ : state) {
        fixture.pane->linkedDate()->setValue(last - std::chrono::days{(step += 37) % 3650});
        fixture.pane->mainChart()->repaint();
        fixture.pane->comparisonChart()->repaint();
    }
}

// The glucose family's lookup over the measurements view: every member's rows and the health
// readings, merged.
void LabsGlucoseFamily(benchmark::State& state) {
    zelt::Database& db = folder().db();
    std::size_t readings = 0;
    for (auto _ : state) {
        const MetricData data = MetricData::load(db, "Glucose");
        readings = data.groups.size();
        benchmark::DoNotOptimize(readings);
    }
    state.counters["readings"] = static_cast<double>(readings);
}

BENCHMARK(LabsListRules)->Unit(benchmark::kMillisecond);
BENCHMARK(LabsSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(LabsSelectDense)->Unit(benchmark::kMillisecond);
BENCHMARK(LabsShowDense)->Unit(benchmark::kMillisecond);
BENCHMARK(LabsControlChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(LabsLinkedHover)->Unit(benchmark::kMillisecond);
BENCHMARK(LabsGlucoseFamily)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

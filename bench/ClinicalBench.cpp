// The Conditions & Meds screen's hot paths, offscreen, on a synthetic library of 2,000
// processed documents that mention about 300 medications and 150 conditions: the medications
// tab's items, visible rows and groups (goal 5 ms), the mentions of a medication every document
// mentions, dated by their visits, as the screen reads them off the GUI thread (80 ms), and a
// scrolled frame and a hover frame of the medication timeline (16 ms each).
//   zelt_clinical_bench [Google Benchmark arguments]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/WidgetBenchMain.hpp"
#include "ZeltCore/clinical/ConditionList.hpp"
#include "ZeltCore/clinical/MedicationList.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Clinical/ClinicalItems.hpp"
#include "Zeltara/Clinical/ClinicalQueries.hpp"
#include "Zeltara/Clinical/MedicationTimeline.hpp"
#include "Zeltara/Clinical/TimelineRowsView.hpp"
#include "Zeltara/Views/Look.hpp"
#include "bench/SyntheticFolder.hpp"
#include "bench/SyntheticLibrary.hpp"
#include "tests/model/ModelHarness.hpp"

using namespace zeltara;
using namespace zeltara::clinical;

namespace {

const zelt::Date today = zelt::calendar::localMidnight(2026, 11, 20).value();

struct ClinicalFolder {
    zelt::bench::SyntheticFolder synthetic{"clinical", {.documents = 2000}};
    std::vector<zelt::Clinical::Medication> medications =
        zelt::Clinical::medications(synthetic.library().db(), today);
    std::vector<zelt::Clinical::Condition> conditions = zelt::Clinical::conditions(synthetic.library().db(), today);
};

ClinicalFolder& folder() {
    // An object, not a pointer left behind: its destructor removes the folder at exit.
    static ClinicalFolder shared;
    return shared;
}

// The medications tab's list for one search text: its items, the rows kept and their groups.
void ClinicalMedicationList(benchmark::State& state) {
    const ClinicalFolder& f = folder();
    const char* const texts[] = {"", "z", "za", "zal", "", "o", "ol", "olol"};
    std::size_t i = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        const std::vector<ClinicalItem> all = items(ClinicalTab::medications, f.conditions, f.medications, {});
        const auto visible = visibleItems(all, texts[i++ % std::size(texts)], "all", ClinicalTab::medications);
        benchmark::DoNotOptimize(groups(visible).data());
        shown = std::max(shown, visible.size());
    }
    state.counters["medications"] = static_cast<double>(f.medications.size());
    state.counters["conditions"] = static_cast<double>(f.conditions.size());
    state.counters["rows"] = static_cast<double>(shown);
}

// The mentions of the medication every document names, with their visit dates, sorted.
void ClinicalMentions(benchmark::State& state) {
    ClinicalFolder& f = folder();
    const auto amlodipine = std::find_if(f.medications.begin(), f.medications.end(),
                                         [](const auto& m) { return m.name == "Amlodipine"; });
    if (amlodipine == f.medications.end()) return state.SkipWithError("no amlodipine");
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto mentions = queryMentions(f.synthetic.library().db(), ClinicalTab::medications, amlodipine->names);
        rows = mentions.size();
        benchmark::DoNotOptimize(mentions.data());
    }
    state.counters["mentions"] = static_cast<double>(rows);
}

// The medication timeline shown with every medication, as the tab shows it.
struct TimelineFixture {
    test::Harness harness;
    MedicationTimeline* timeline = nullptr;

    TimelineFixture() {
        AppModel& model = harness.startAndSettle();
        model.medications = folder().medications;
        timeline = new MedicationTimeline(model, 250, [](const std::string&) {});
        timeline->resize(1280, 800);
        timeline->show();
        QApplication::processEvents();
    }
};

TimelineFixture& timelineFixture() {
    static TimelineFixture* shared = new TimelineFixture;  // its widgets must not outlive the application
    return *shared;
}

// One frame of scrolling by a third of the view.
void ClinicalTimelineScroll(benchmark::State& state) {
    TimelineRowsView* rows = timelineFixture().timeline->rows();
    QScrollBar* bar = rows->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value += rows->viewport()->height() / 3;
        if (value > bar->maximum()) value = 0;
        bar->setValue(value);
        rows->viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(rows->rows().size());
}

// The pointer moving to the next row: the two rows and the line under the list redrawn.
void ClinicalTimelineHover(benchmark::State& state) {
    TimelineRowsView* rows = timelineFixture().timeline->rows();
    rows->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const std::size_t inView = static_cast<std::size_t>(std::max(1, rows->viewport()->height() / rows->rowHeight()));
    std::size_t row = 0;
    for (auto _ : state) {
        rows->hoverRow(row++ % inView);
        QApplication::processEvents();  // the frame that paints what the hover marked
    }
}

BENCHMARK(ClinicalMedicationList)->Unit(benchmark::kMillisecond);
BENCHMARK(ClinicalMentions)->Unit(benchmark::kMillisecond);
BENCHMARK(ClinicalTimelineScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(ClinicalTimelineHover)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

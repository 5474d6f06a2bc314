// The timeline's hot paths on a generated library of about 10,000 dated items, a tenth of them
// in the future: the query and the fold (the background load), a filter keystroke (filtering,
// year groups and the list's sections), a jump to a year and one scrolled frame of the list.
// Runs offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/WidgetBenchMain.hpp"
#include "Zeltara/Timeline/TimelineQuery.hpp"
#include "Zeltara/Timeline/TimelineRowPainter.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/Calendar.hpp"

using namespace zeltara;
using namespace zeltara::timeline;

namespace {

const zelt::Date now = zelt::calendar::localMidnight(2026, 11, 20).value();
const std::string today = "2026-11-20";

std::string two(int value) {
    std::string text = std::to_string(value);
    if (text.size() < 2) text.insert(text.begin(), '0');
    return text;
}

// 2,500 documents over thirty years, each with a visit, a result, a sample taken and a
// follow-up; every tenth document lies in the next two years.
struct Library {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "zelt-timeline-bench";
    std::unique_ptr<zelt::Database> db;

    Library() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        db = std::make_unique<zelt::Database>(dir / "health.sqlite", false);
        zelt::Schema::migrate(*db);
        db->transaction([&] {
            for (int i = 0; i < 2500; ++i) {
                const bool future = i % 10 == 0;
                const int year = future ? 2027 + i % 2 : 1996 + i % 30;
                const std::string day = std::to_string(year) + "-" + two(1 + i % 12) + "-" + two(1 + i % 28);
                const std::string id = "doc" + std::to_string(i);
                const std::string title = (i % 3 == 0 ? "Cardiology visit " : i % 3 == 1 ? "Blood count " : "MRI knee ") +
                                          std::to_string(i);
                db->run("INSERT INTO documents (id, sha256, path, filename, file_type, status, added_at, title, "
                        "doc_date) VALUES (?, ?, ?, ?, 'pdf', 'processed', '2024-01-01T00:00:00Z', ?, ?)",
                        {id, id, "Letters/" + id + ".pdf", id + ".pdf", title, day});
                db->run("INSERT INTO events (doc_id, date, title, page_start) VALUES (?, ?, ?, 1)", {id, day, title});
                db->run("INSERT INTO dates (doc_id, date, kind, description, page) VALUES (?, ?, 'result', ?, 2)",
                        {id, day, "Haemoglobin " + std::to_string(i)});
                db->run("INSERT INTO dates (doc_id, date, kind, description, page) VALUES (?, ?, 'collection', ?, 2)",
                        {id, day, std::string("blood sample")});
                db->run("INSERT INTO dates (doc_id, date, kind, description, page) VALUES (?, ?, "
                        "'follow_up_planned', ?, 3)",
                        {id, std::to_string(year + 1) + "-" + two(1 + i % 12) + "-15", "Control " + std::to_string(i)});
            }
        });
    }
    ~Library() {
        db.reset();
        std::filesystem::remove_all(dir);
    }
};

Library& library() {
    static Library shared;
    return shared;
}

const TimelineEntries& entries() {
    static const TimelineEntries loaded = loadTimeline(*library().db, today, nullptr);
    return loaded;
}

void BM_QueryAndFold(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        const TimelineEntries loaded = loadTimeline(*library().db, today, nullptr);
        rows = loaded.rawCount;
        benchmark::DoNotOptimize(loaded.items.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["entries"] = static_cast<double>(entries().items.size());
}

// One keystroke: the filters, the year groups and the list's sections, as the screen does.
void BM_FilterKeystroke(benchmark::State& state) {
    const TimelineEntries& loaded = entries();
    const std::set<std::string> enabled = enabledCategories({"encounters,imaging,procedures,plans,health", false, false});
    const char* texts[] = {"c", "ca", "car", "card", "cardi", "cardio"};
    std::size_t i = 0;
    for (auto _ : state) {
        const TimelineFilter filter{enabled, state.range(0) != 0, texts[i++ % 6], today};
        const auto shown = filteredEntries(loaded, filter);
        const auto groups = yearGroups(loaded.items, shown, filter.upcomingOnly);
        benchmark::DoNotOptimize(TimelineRowPainter::sections(loaded.items, groups).data());
    }
}

struct ListFixture {
    TimelineRowPainter* painter = nullptr;
    std::unique_ptr<SectionedList> list;
    std::vector<YearGroup> groups;

    ListFixture() {
        const TimelineEntries& loaded = entries();
        auto owned = std::make_unique<TimelineRowPainter>();
        painter = owned.get();
        list = std::make_unique<SectionedList>(std::move(owned));
        list->resize(1100, 700);
        list->show();
        painter->setEntries(&loaded.items, now);
        std::vector<std::size_t> all(loaded.items.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        groups = yearGroups(loaded.items, all, false);
        painter->setGroups(groups);
        list->setSections(TimelineRowPainter::sections(loaded.items, groups));
        QApplication::processEvents();
    }
};

// Made once and never destroyed: its widgets must not outlive the application object.
ListFixture& listFixture() {
    static ListFixture* shared = new ListFixture;
    return *shared;
}

// A rail click: the year's header to the top, and the frame that shows it.
void BM_JumpToYear(benchmark::State& state) {
    ListFixture& fixture = listFixture();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& year = fixture.groups[(i += 7) % fixture.groups.size()].year;
        fixture.list->scrollToSection(year);
        fixture.list->viewport()->repaint();
    }
}

// One keystroke as the screen takes it: the filters and the list laid out with the new sections
// (row heights measured once per entry and width, so a keystroke measures no text).
void BM_FilterKeystrokeWithList(benchmark::State& state) {
    ListFixture& fixture = listFixture();
    const TimelineEntries& loaded = entries();
    const std::set<std::string> enabled = enabledCategories({"encounters,imaging,procedures,plans,health", false, false});
    const char* texts[] = {"c", "ca", "car", "card", "cardi", "cardio", ""};
    std::size_t i = 0;
    for (auto _ : state) {
        const TimelineFilter filter{enabled, false, texts[i++ % 7], today};
        auto groups = yearGroups(loaded.items, filteredEntries(loaded, filter), false);
        auto sections = TimelineRowPainter::sections(loaded.items, groups);
        fixture.painter->setGroups(std::move(groups));
        fixture.list->setSections(std::move(sections));
        fixture.list->viewport()->repaint();
    }
    // Every year back for the jumps and the scrolling.
    fixture.painter->setGroups(fixture.groups);
    fixture.list->setSections(TimelineRowPainter::sections(loaded.items, fixture.groups));
}

// One frame of scrolling by a third of the view.
void BM_ScrollFrame(benchmark::State& state) {
    ListFixture& fixture = listFixture();
    QScrollBar* bar = fixture.list->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value += 230;
        if (value > bar->maximum()) value = 0;
        bar->setValue(value);
        fixture.list->viewport()->repaint();
    }
}

BENCHMARK(BM_QueryAndFold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystrokeWithList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

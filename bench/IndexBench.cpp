// Index rebuild and full-text search over a synthetic library of processed documents.
// Run through scripts/bench (release build); not part of the test suites.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/library/DocumentSearch.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ReaderPool.hpp"
#include "ZeltCore/library/SearchQuery.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/SyntheticLibrary.hpp"

namespace {

// The synthetic library has record files but no documents, so the rebuild's closing scan
// (which would mark every one missing) is left out: this times the index alone.
const std::function<void()> indexOnly = [] {};

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int documents = 2000;

// The bare full-text query; the search screen runs DocumentSearch's statement (join, snippets
// with private-use markers) and then filters and groups the hits into its list.
constexpr const char* matchSQL = "SELECT doc_id, page FROM search WHERE search MATCH ? ORDER BY rank LIMIT 200";

struct Fixture {
    fs::path root;
    std::unique_ptr<zelt::Library> writer;
    std::unique_ptr<zelt::Library> reader;
    double generationSeconds = 0;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "zelt-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        writer = std::make_unique<zelt::Library>(zelt::LibraryPaths(root), false);
        const auto start = Clock::now();
        zelt::bench::writeSyntheticLibrary(*writer, {.documents = documents});
        generationSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        reader = std::make_unique<zelt::Library>(zelt::LibraryPaths(root), true);
        reader->db().execute("PRAGMA query_only = ON;");
    }
    ~Fixture() {
        reader.reset();
        writer.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void ensureIndexed() {
        if (writer->db().scalar("SELECT COUNT(*) FROM documents", {}) < documents) writer->rebuildIndex(indexOnly);
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

std::map<std::string, double> rebuildRates;  // documents per second by commit mode

// Documents are indexed in batches of transactions; the commit's remaining cost is measured by
// running the same rebuild with the commit's disk work taken away step by step.
void rebuild(benchmark::State& state, const std::string& mode, const std::string& pragmas) {
    zelt::Library& library = *fixture().writer;
    library.db().execute(pragmas);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        library.rebuildIndex(indexOnly);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    library.db().execute("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;");
    rebuildRates[mode] = documents / seconds;
    state.counters["docs_per_s"] = benchmark::Counter(documents, benchmark::Counter::kIsIterationInvariantRate);
}

struct QueryResult {
    double millis = 0;
    double listMillis = 0;  // the screen's language filter and grouping of the hits
    std::size_t hits = 0;
    std::size_t groups = 0;
    std::int64_t matchingRows = 0;
};
std::map<std::string, QueryResult> queries;  // by statement and typed text

void search(benchmark::State& state, const std::string& statement, const std::string& typed) {
    fixture().ensureIndexed();
    zelt::Database& db = fixture().reader->db();
    const std::string match = zelt::SearchQuery::fts(typed);
    std::size_t hits = 0;
    std::size_t groups = 0;
    double listMillis = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        if (statement == "match") {
            hits = db.query(matchSQL, {match}).size();
        } else {
            const auto found = zelt::DocumentSearch::hits(db, typed);
            const auto listStart = Clock::now();
            const auto grouped = zelt::DocumentSearch::group(zelt::DocumentSearch::shown(found, "all"));
            listMillis += std::chrono::duration<double, std::milli>(Clock::now() - listStart).count();
            hits = found.size();
            groups = grouped.size();
            benchmark::DoNotOptimize(grouped);
        }
        benchmark::DoNotOptimize(hits);
    }
    const auto iterations = static_cast<double>(state.iterations());
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::int64_t rows = db.scalar("SELECT COUNT(*) FROM search WHERE search MATCH ?", {match});
    queries[statement + " \"" + typed + "\""] = {(total - listMillis) / iterations, listMillis / iterations, hits,
                                                 groups, rows};
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["matching_rows"] = static_cast<double>(rows);
}

// Typing at 10 keystrokes per second while the dashboard loads: every keystroke of two or more
// characters starts the screen's search on a leased reader; a newer one stops the one before it
// (interrupting its statement) unless `cancel` is false. The dashboard's load leases a reader of
// the same pool every 150 ms and runs its queries; its time from asking to done is recorded.
struct TypingResult {
    double dashboardAlone = 0;  // median, ms
    double dashboardMedian = 0;
    double dashboardWorst = 0;
    double searchWorst = 0;  // the slowest search that ran to its end, ms
    int searches = 0;
    int interrupted = 0;
};
std::map<std::string, TypingResult> typing;

double dashboardLoad(zelt::ReaderPool& pool) {
    const auto start = Clock::now();
    auto lease = pool.lease();
    zelt::Database& db = lease.db();
    db.query("SELECT id, title, doc_date FROM documents WHERE status <> 'missing' ORDER BY doc_date DESC LIMIT 8", {});
    db.query("SELECT name, value_num, unit, flag, date FROM observations WHERE flag IN ('high', 'low') "
             "ORDER BY date DESC LIMIT 50",
             {});
    db.query("SELECT name, COUNT(*), MAX(date) FROM observations GROUP BY name", {});
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void typeWhileTheDashboardLoads(benchmark::State& state, bool cancel) {
    fixture().ensureIndexed();
    const auto pool = zelt::ReaderPool::over(zelt::LibraryPaths(fixture().root), 3);
    TypingResult result;
    std::vector<double> alone;
    for (int i = 0; i < 7; ++i) alone.push_back(dashboardLoad(*pool));
    result.dashboardAlone = median(alone);

    const std::string typed = "hemoglobin krvny obraz pacient";
    for (auto _ : state) {
        std::mutex lock;
        std::vector<double> dashboard;
        std::vector<double> searches;
        std::atomic<bool> typingDone{false};
        std::thread loads([&] {
            while (!typingDone) {
                const double millis = dashboardLoad(*pool);
                std::lock_guard guard(lock);
                dashboard.push_back(millis);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        });
        std::vector<std::jthread> running;
        std::shared_ptr<std::stop_source> previous;
        for (std::size_t length = 2; length <= typed.size(); ++length) {
            if (cancel && previous) previous->request_stop();
            auto stop = std::make_shared<std::stop_source>();
            previous = stop;
            running.emplace_back([&, stop, query = typed.substr(0, length)] {
                const auto start = Clock::now();
                try {
                    auto lease = pool->lease(stop->get_token());
                    zelt::DocumentSearch::group(zelt::DocumentSearch::hits(lease.db(), query));
                    std::lock_guard guard(lock);
                    searches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                } catch (...) {  // interrupted, or stopped before it had a reader
                    std::lock_guard guard(lock);
                    ++result.interrupted;
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        running.clear();
        typingDone = true;
        loads.join();
        result.dashboardMedian = median(dashboard);
        result.dashboardWorst = dashboard.empty() ? 0 : *std::max_element(dashboard.begin(), dashboard.end());
        result.searchWorst = searches.empty() ? 0 : *std::max_element(searches.begin(), searches.end());
        result.searches = static_cast<int>(typed.size() - 1);
    }
    typing[cancel ? "superseded searches interrupted" : "no search cancelled"] = result;
}

void registerAll() {
    const std::pair<const char*, const char*> modes[] = {
        {"durable", "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;"},
        {"no_fsync", "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF;"},
        {"journal_in_memory", "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;"},
    };
    for (const auto& [mode, pragmas] : modes) {
        benchmark::RegisterBenchmark((std::string("RebuildIndex/") + mode).c_str(),
                                     [mode = std::string(mode), pragmas = std::string(pragmas)](benchmark::State& s) {
                                         rebuild(s, mode, pragmas);
                                     })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    // From a word on nearly every page to a rare one, and words that must occur together; one
    // letter is searched only on Return.
    for (const char* statement : {"match", "screen"}) {
        for (const char* typed : {"p", "pa", "pac", "hemo", "ráno", "krvn obr", "kontrola o mesiac"}) {
            benchmark::RegisterBenchmark((std::string("Search/") + statement + "/" + typed).c_str(),
                                         [statement = std::string(statement), typed = std::string(typed)](
                                             benchmark::State& s) { search(s, statement, typed); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    for (const bool cancel : {true, false}) {
        benchmark::RegisterBenchmark(cancel ? "Typing/interrupted" : "Typing/never_cancelled",
                                     [cancel](benchmark::State& s) { typeWhileTheDashboardLoads(s, cancel); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
}

std::string fixed(double value, int decimals) { return zelt::numbers::fixed(value, decimals); }

void summary() {
    std::cout << "\nSynthetic library: " << documents << " processed documents of 3 pages and 30 observations"
              << " (written in " << fixed(fixture().generationSeconds, 1) << " s)\n";
    for (const auto& [mode, rate] : rebuildRates) {
        std::cout << "Rebuild, " << mode << ": " << fixed(rate, 0) << " documents per second\n";
    }
    if (rebuildRates.contains("durable") && rebuildRates.contains("journal_in_memory")) {
        const double durable = 1.0 / rebuildRates["durable"];
        const double memory = 1.0 / rebuildRates["journal_in_memory"];
        const double noSync = rebuildRates.contains("no_fsync") ? 1.0 / rebuildRates["no_fsync"] : durable;
        std::cout << "Per document: " << fixed(durable * 1000, 2) << " ms, of which the commit's fsyncs "
                  << fixed((durable - noSync) * 1000, 2) << " ms and the journal file "
                  << fixed((noSync - memory) * 1000, 2) << " ms: the commit is "
                  << fixed((durable - memory) / durable * 100, 0) << "% of the rebuild\n";
    }
    // The goal: a durable rebuild at 80 % or more of the rate without the commit's flushes.
    if (rebuildRates.contains("durable") && rebuildRates.contains("no_fsync")) {
        std::cout << "ratio, durable rebuild to no-fsync rebuild: "
                  << fixed(100 * rebuildRates["durable"] / rebuildRates["no_fsync"], 0) << " % (goal: 80 % or more)\n";
    }
    // The goals: a search as typed within 50 ms and its list within 16 ms; Return on one
    // letter within 300 ms.
    for (const auto& [name, result] : queries) {
        std::cout << "Search, " << name << ": " << fixed(result.millis, 2) << " ms per query (" << result.hits
                  << " hits of " << result.matchingRows << " matching rows)";
        if (name.rfind("screen", 0) == 0) {
            std::cout << ", list " << fixed(result.listMillis, 2) << " ms (" << result.groups << " documents)";
        }
        std::cout << "\n";
    }
    // The goal: while typing, a dashboard load waits for at most one search.
    for (const auto& [mode, result] : typing) {
        std::cout << "Typing at 10 keys/s, " << mode << ": dashboard load " << fixed(result.dashboardMedian, 1)
                  << " ms median, " << fixed(result.dashboardWorst, 1) << " ms worst (alone "
                  << fixed(result.dashboardAlone, 1) << " ms); slowest finished search " << fixed(result.searchWorst, 1)
                  << " ms; " << result.interrupted << " of " << result.searches << " searches interrupted\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    summary();
    benchmark::Shutdown();
    return 0;
}

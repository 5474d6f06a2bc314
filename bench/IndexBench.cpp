// Index rebuild and full-text search over a synthetic library of processed documents.
// Run through scripts/bench (release build); not part of the test suites.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/SearchQuery.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/SyntheticLibrary.hpp"

namespace {

// The synthetic library has record files but no documents, so the rebuild's closing scan
// (which would mark every one missing) is left out: this times the index alone.
const std::function<void()> indexOnly = [] {};

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int documents = 2000;

// The bare full-text query, and the search screen's statement with its join and snippets.
constexpr const char* matchSQL = "SELECT doc_id, page FROM search WHERE search MATCH ? ORDER BY rank LIMIT 200";
constexpr const char* screenSQL =
    "SELECT s.doc_id, s.page, s.lang, d.title, d.filename, d.doc_date, d.language AS doc_lang,\n"
    "       snippet(search, 3, '\u00AB', '\u00BB', '\u2026', 18) AS snip\n"
    "  FROM search s JOIN documents d ON d.id = s.doc_id\n"
    " WHERE search MATCH ? AND d.status NOT IN ('ignored', 'duplicate') ORDER BY rank LIMIT 200";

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
    std::size_t hits = 0;
    std::int64_t matchingRows = 0;
};
std::map<std::string, QueryResult> queries;  // by statement and typed text

void search(benchmark::State& state, const std::string& statement, const std::string& typed) {
    fixture().ensureIndexed();
    zelt::Database& db = fixture().reader->db();
    const std::string match = zelt::SearchQuery::fts(typed);
    const std::string sql = statement == "match" ? matchSQL : screenSQL;
    std::size_t hits = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        hits = db.query(sql, {match}).size();
        benchmark::DoNotOptimize(hits);
    }
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::int64_t rows = db.scalar("SELECT COUNT(*) FROM search WHERE search MATCH ?", {match});
    queries[statement + " \"" + typed + "\""] = {total / static_cast<double>(state.iterations()), hits, rows};
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["matching_rows"] = static_cast<double>(rows);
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
    // From a word on nearly every page to a rare one, and words that must occur together.
    for (const char* statement : {"match", "screen"}) {
        for (const char* typed : {"pac", "hemo", "ráno", "krvn obr", "kontrola o mesiac"}) {
            benchmark::RegisterBenchmark((std::string("Search/") + statement + "/" + typed).c_str(),
                                         [statement = std::string(statement), typed = std::string(typed)](
                                             benchmark::State& s) { search(s, statement, typed); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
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
    for (const auto& [name, result] : queries) {
        std::cout << "Search, " << name << ": " << fixed(result.millis, 2) << " ms per query (" << result.hits
                  << " hits of " << result.matchingRows << " matching rows)\n";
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

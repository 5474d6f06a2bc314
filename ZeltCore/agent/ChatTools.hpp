#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/agent/ChatChart.hpp"
#include "ZeltCore/agent/ChatStep.hpp"
#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt {

class Database;
class Library;

struct ChatToolsOptions {
    // A statement of "sql_query" or of a chart query still running after this is ended.
    std::chrono::milliseconds queryTimeLimit{10'000};
};

// The assistant's four read-only tools over the user's records ("sql_query", "search_records",
// "read_pages", "make_chart"), their definitions for the model, their dispatch, and the
// instruction text. No tool throws: every failure, empty result or limit becomes a sentence
// for the model.
//
// Threads: a ChatTools owns its own read-only connection ("PRAGMA query_only = ON;"), separate
// from the application's reader and writer. Every member may be called from any thread; the
// connection's lock serialises the calls, so one ChatTools may be handed to another thread (the
// realtime client's tool work) while its owner keeps it. `definitions()` is built once and
// shared read-only by every thread.
class ChatTools final {
public:
    using Options = ChatToolsOptions;

    // What a chart request gave: the chart, how many values were left out because they were
    // not finite numbers (the model is told; a chart never holds one), and the messages of
    // the reads that failed (a measurement read, a series' query, ended by its time limit too),
    // whose series stay without points: such a chart is not shown, and the model is told why.
    struct ChartResult {
        ChatChart chart;
        std::int64_t nonFiniteDropped = 0;
        ReadFailures failures;
    };

    // Opens "Zelt/Data/health.sqlite" of the library read-only (nothing is created, no migration
    // runs) and sets it query-only. Throws DatabaseError.
    explicit ChatTools(const Library& library, Options options = {});
    ~ChatTools();
    ChatTools(const ChatTools&) = delete;
    ChatTools& operator=(const ChatTools&) = delete;

    // The four definitions sent with every typed-chat request, in the order sql_query,
    // search_records, read_pages, make_chart; built once per process.
    static const std::vector<nlohmann::json>& definitions();
    // The same without their "strict" keys, for the realtime session.
    static std::vector<nlohmann::json> realtimeDefinitions();

    // Runs one tool call: the text for the model and the step for the screen. `stop` ends a
    // running statement at once.
    std::pair<std::string, ChatStep> run(const std::string& name, const nlohmann::json& arguments,
                                         std::stop_token stop = {});
    // The same with the arguments as JSON text; text that is not a JSON object counts as none.
    std::pair<std::string, ChatStep> run(const std::string& name, const std::string& argumentsJSON,
                                         std::stop_token stop = {});

    // A read-only SELECT (or WITH … SELECT) as tab-separated text, at most 200 rows.
    std::string runSQL(const std::string& sql, std::stop_token stop = {});
    // Full-text search over the page texts, in three attempts (as written, all words as
    // prefixes, any word); `limit` is used as given.
    std::string search(const std::string& query, std::int64_t limit);
    // The header and the texts of the wanted pages (all when `pages` is empty) of one document;
    // `language` is "en", "original" or "both". A failed read is answered with its message.
    std::string readPages(const std::string& id, const std::vector<std::int64_t>& pages, const std::string& language);
    // The chart the model asked for; never fails.
    ChartResult makeChart(const nlohmann::json& request, std::stop_token stop = {});

    // The instruction text with the library inventory, read fresh; `voice` asks for short
    // spoken answers instead of the closing follow-up line. Throws BriefingFailed when a read
    // of the inventory fails: no text is built from what could be read.
    std::string buildInstructions(bool voice, const Clock& clock = systemClock());

private:
    // readPages' text; throws DatabaseError.
    std::string pagesText(const std::string& id, const std::vector<std::int64_t>& pages, const std::string& language);
    // The interrupt test of a statement started now: its time limit has passed or `stop` was requested.
    std::function<bool()> deadline(std::stop_token stop) const;
    struct DateBounds;
    ChatChart::Series querySeries(const std::string& label, const nlohmann::json& entry, const DateBounds& bounds,
                                  ChartResult& out, std::stop_token stop);
    void measurementSeries(const std::string& label, const std::string& metric, const DateBounds& bounds,
                           ChartResult& out);

    std::unique_ptr<Database> db_;
    Options options_;
};

}  // namespace zelt

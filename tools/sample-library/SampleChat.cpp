/*
 * Builds one saved conversation by running the real agent loop against scripted replies. The first
 * and last LDL reports are read from the library and quoted in a prepared answer. Three model
 * turns are queued in the order they are needed: two lookups, a chart request, then the answer
 * text. Only then is the agent asked, with its steps collected through a callback. The result is
 * split into text and follow-ups, given fixed ids and stored, so the library must already hold the
 * LDL measurements.
 */
#include "tools/sample-library/SampleChat.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatAgent.hpp"
#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/FakeModelServer.hpp"

namespace zelt::sample {
namespace {

using test::FakeModelServer;
using Reply = FakeModelServer::Reply;

struct Cited {
    std::string date;
    double value = 0;
    std::string docID;
    std::int64_t page = 1;
    std::string title;
};

// The first and the last LDL value in mmol/l, with their reports.
std::vector<Cited> ldlReports(Library& library) {
    std::vector<Cited> found;
    // The join drops values without a document row, since each value here must be citable. A
    // missing page becomes 1. Sorting by date is what makes front and back the earliest and latest
    // values.
    const auto rows = library.db().query(
        "SELECT m.date AS date, m.value AS value, m.doc_id AS doc_id, COALESCE(m.page, 1) AS page, d.title AS title "
        "FROM measurements m JOIN documents d ON d.id = m.doc_id "
        "WHERE m.name = 'LDL cholesterol' AND m.source = 'document' AND m.value IS NOT NULL ORDER BY m.date",
        {});
    for (const auto& row : rows) {
        found.push_back({row.string("date").value_or(""), row.real("value").value_or(0), row.string("doc_id").value_or(""),
                         row.integer("page").value_or(1), row.string("title").value_or("")});
    }
    // With one value, front and back would be the same report and the answer would compare it with
    // itself. With five, the first and fifth are returned.
    if (found.size() < 2) throw std::runtime_error("the sample has fewer than two LDL values");
    return {found.front(), found.back()};
}

// Makes a Markdown link whose target carries the document id and page. The label goes in
// unescaped, so it must not contain a closing square bracket.
std::string link(const Cited& c, const std::string& label) {
    return "[" + label + "](zelt://doc/" + c.docID + "?page=" + numbers::integer(c.page) + ")";
}

// Fixed ids in the canonical form, numbered.
std::string fixedID(int number) {
    // Pads the last group to twelve digits: 10 has two digits, so ten zeros precede it. The number
    // must not be negative.
    std::string digits = numbers::integer(number);
    return "5A3C1E2B-7D4F-4E8A-9B6C-" + std::string(12 - digits.size(), '0') + digits;
}

}  // namespace

void writeSampleChat(Library& library, const Clock& clock) {
    const std::vector<Cited> cited = ldlReports(library);
    const Cited& first = cited.front();
    const Cited& last = cited.back();

    // Declared before the agent, so it is destroyed after it and is still there for as long as the
    // agent exists.
    FakeModelServer server;
    server.requireCallOutputs(true);
    server.enqueue(Reply::streamedTurn(
        {},
        {FakeModelServer::functionCall("search_records", {{"query", "LDL cholesterol"}, {"limit", 5}}, "call_1"),
         FakeModelServer::functionCall(
             "sql_query",
             {{"sql", "SELECT date, value, unit, doc_id, page FROM measurements WHERE name = 'LDL cholesterol' ORDER BY date"}},
             "call_2")}));
    server.enqueue(Reply::streamedTurn(
        {}, {FakeModelServer::functionCall("make_chart",
                                           {{"title", "LDL cholesterol"}, {"kind", "line"}, {"from", nullptr}, {"to", nullptr},
                                            {"series", {{{"label", "LDL"}, {"metric", "LDL cholesterol"}, {"sql", nullptr},
                                                         {"unit", nullptr}}}}},
                                           "call_3")}));
    // Each value stands beside the link to its own report. The last paragraph separates its three
    // questions with bars, and the follow-up split below takes them out of the text.
    const std::string answer =
        "Your LDL cholesterol was " + numbers::shortestTrimmed(first.value) + " mmol/L on " + first.date + " (" +
        link(first, "lab report, " + first.date) + ") and **" + numbers::shortestTrimmed(last.value) + " mmol/L** on " +
        last.date + " (" + link(last, "lab report, " + last.date) +
        "). The chart shows every value in between; the laboratory's limit is 3.0 mmol/L.\n\n"
        "- Values above 3.0 are flagged high in your reports.\n"
        "- The German report gives it in mg/dl; it is converted here.\n\n"
        "**Follow-ups:** How has my HDL cholesterol changed? | What did my doctor recommend about cholesterol? | "
        "Show my total cholesterol next to LDL.";
    // Sent as two pieces, so the answer arrives as a stream. The fixed wording alone is longer
    // than 60 bytes, which keeps both substr calls in range.
    server.enqueue(Reply::streamedTurn({answer.substr(0, 60), answer.substr(60)}));

    Settings settings;
    settings.openaiAPIKey = server.apiKey();
    ChatAgent agent(library, settings, {.baseURL = server.baseURL()});
    const std::string question = "How has my LDL cholesterol changed over the years? Show a chart.";
    std::vector<ChatStep> steps;
    const std::string text = agent.ask(question, [&](const ChatStep& step) { steps.push_back(step); }, [](const std::string&) {});
    // Checked before anything is saved, so a conversation the server complained about stops the
    // run instead of landing in the store.
    if (!server.problems().empty()) throw std::runtime_error("the sample chat was malformed: " + server.problems().front());
    const ChatAgent::FollowUpSplit split = ChatAgent::splitFollowUps(text);

    ChatTranscript transcript("LDL cholesterol over the years", clock);
    transcript.id = fixedID(1);
    ChatTranscript::Message asked("user", question, false, clock);
    asked.id = fixedID(2);
    ChatTranscript::Message answered("assistant", split.text, false, clock);
    answered.id = fixedID(3);
    answered.followUps = split.followUps;
    // Ids 1 to 3 belong to the transcript and its two messages. Steps count from 10, so they
    // cannot collide with those.
    int next = 10;
    for (ChatStep& step : steps) step.id = fixedID(next++);
    answered.steps = std::move(steps);
    // The braces copy both messages, so ids, follow-ups and steps must be set before this line.
    transcript.messages = {asked, answered};
    ChatStore(library.paths()).save(transcript);
}

}  // namespace zelt::sample

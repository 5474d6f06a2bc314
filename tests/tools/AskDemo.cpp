// Asks the chat agent one question against the fake model server on a small real library and
// prints everything the Ask screen would receive: streamed text, tool steps, the answer with its
// follow-up questions, and the conversation's Markdown export. Exits 1 when the fake server saw
// a request it had to refuse.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatAgent.hpp"
#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace {

using json = nlohmann::json;
using zelt::test::FakeModelServer;
using Reply = FakeModelServer::Reply;

// Writes the same value twice, as a measurement and as page text, so that the SQL query, the
// chart, the search and the page reading in the scripted turns all find it.
void addLipidPanel(zelt::test::TestLibrary& library, const std::string& id, const std::string& date, double ldl) {
    zelt::Extraction extraction = zelt::test::makeExtraction("Lipid panel " + date, "en");
    zelt::ExtractedObservation observation;
    observation.date = date;
    observation.page = 1;
    observation.category = "lab";
    observation.name = "LDL cholesterol";
    observation.valueNum = ldl;
    observation.valueText = zelt::numbers::shortestTrimmed(ldl);
    observation.unit = "mmol/L";
    extraction.observations = {observation};
    const std::string page = "LDL cholesterol " + zelt::numbers::shortestTrimmed(ldl) + " mmol/L (ref < 3.0)";
    library.add(zelt::test::makeRecord(id, "Labs/" + date + " lipids.pdf"), extraction,
                {zelt::test::makePage(1, "en", page)});
    // Runs after the add because an UPDATE needs the document's row to exist.
    library.db().run("UPDATE documents SET doc_date = ? WHERE id = ?", {date, id});
}

// The first lines of a tool's result, indented.
std::string preview(const std::string& text) {
    // Four lines or fewer pass unchanged; a result of six lines becomes its first four and an
    // ellipsis.
    std::vector<std::string> lines = zelt::text::split(text, "\n");
    if (lines.size() > 4) {
        lines.resize(4);
        lines.emplace_back("…");
    }
    // The join indents only the lines after the first, so the first gets its indent here. No line
    // break is added at the end.
    return "      " + zelt::text::join(lines, "\n      ");
}

}  // namespace

int main() {
    zelt::test::TestLibrary library;
    // The ids ending in 81 and 83 appear again in the scripted replies below, in the links and in
    // the page request, so they have to be changed together. The same goes for the three values.
    addLipidPanel(library, "1a2b3c4d5e6f7a81", "2023-03-14", 3.6);
    addLipidPanel(library, "1a2b3c4d5e6f7a82", "2024-03-19", 3.1);
    addLipidPanel(library, "1a2b3c4d5e6f7a83", "2025-03-20", 2.7);

    FakeModelServer server;
    server.requireCallOutputs(true);
    zelt::test::ScopedEnvironment environment;
    // Set before the agent is made, so that its requests go to the fake server.
    environment.set("Zelt_OPENAI_BASE_URL", server.baseURL());

    // The replies are queued in the order of the agent's turns: two that call tools, then one that
    // answers. This first one also streams some text before its calls, which gives the discard
    // branch below something to drop.
    server.enqueue(Reply::streamedTurn(
        {"Let me look ", "up your LDL results."},
        {FakeModelServer::functionCall("search_records", {{"query", "LDL OR cholesterol*"}, {"limit", 5}}, "call_a"),
         FakeModelServer::functionCall(
             "sql_query",
             {{"sql", "SELECT date, value, unit, doc_id, page FROM measurements WHERE name = 'LDL cholesterol' ORDER BY date"}},
             "call_b")},
        "encrypted-reasoning-1"));
    // No text this time, only calls. The metric has to match the observation's name exactly for
    // the chart to find the three values.
    server.enqueue(Reply::streamedTurn(
        {}, {FakeModelServer::functionCall("make_chart",
                                           {{"title", "LDL cholesterol"}, {"kind", "line"}, {"from", nullptr}, {"to", nullptr},
                                            {"series", {{{"label", "LDL"}, {"metric", "LDL cholesterol"}, {"sql", nullptr},
                                                         {"unit", nullptr}}}}},
                                           "call_c"),
             FakeModelServer::functionCall("read_pages",
                                           {{"doc_id", "1a2b3c4d5e6f7a83"}, {"pages", {1}}, {"language", "en"}}, "call_d")},
        "encrypted-reasoning-2"));
    // The answer comes in five pieces that must join without gaps. The last holds the follow-ups,
    // separated by bars, with a stray dash before the third to exercise the splitting.
    server.enqueue(Reply::streamedTurn(
        {"Your LDL cholesterol has fallen steadily: 3.6 mmol/L in March 2023 ",
         "([lipid panel, 14 March 2023](zelt://doc/1a2b3c4d5e6f7a81?page=1)), 3.1 in March 2024 and ",
         "**2.7 mmol/L** in March 2025 ([lipid panel, 20 March 2025](zelt://doc/1a2b3c4d5e6f7a83?page=1)), ",
         "now below the lab's limit of 3.0.\n",
         "**Follow-ups:** What is my HDL? | Should I ask about retesting? | - How is my triglyceride trend?"}));

    zelt::Settings settings;
    settings.openaiAPIKey = server.apiKey();
    zelt::ChatAgent agent(library.library(), settings);

    const std::string question = "How has my LDL cholesterol changed?";
    std::cout << "QUESTION: " << question << "\n\n";
    // Made before the question is asked because the step callback fills it; the text and
    // follow-ups are added once the answer is split.
    zelt::ChatTranscript::Message answerMessage("assistant", "", false);
    std::string streamed;
    const std::string answer = agent.ask(
        question,
        [&](const zelt::ChatStep& step) {
            answerMessage.steps.push_back(step);
            std::cout << "  STEP " << step.tool << ": " << step.summary << "\n    detail: " << step.detail << "\n"
                      << "    result:\n" << preview(step.resultPreview) << "\n";
            if (step.chart)
                for (const auto& series : step.chart->series)
                    std::cout << "    chart series " << series.label << " [" << series.unit << "] "
                              << series.points.size() << " points\n";
        },
        [&](const std::string& delta) {
            // This delta is a signal and not text: what has streamed so far was only a lead-in to
            // tool calls. Clearing it leaves just the final turn's text, which the exit code
            // compares with the answer.
            if (delta == zelt::ChatAgent::discardDelta) {
                std::cout << "  (streamed text discarded before tool calls: \"" << streamed << "\")\n";
                streamed.clear();
            } else {
                streamed += delta;
            }
        });

    // The split text is for display and saving; the raw answer is kept for the comparison at the
    // end.
    const zelt::ChatAgent::FollowUpSplit split = zelt::ChatAgent::splitFollowUps(answer);
    std::cout << "\nANSWER:\n" << split.text << "\n\nFOLLOW-UPS:\n";
    for (const std::string& followUp : split.followUps) std::cout << "  - " << followUp << "\n";

    zelt::ChatTranscript transcript(question);
    answerMessage.text = split.text;
    answerMessage.followUps = split.followUps;
    // The list copies the message, so its text, steps and follow-ups must be complete by now.
    transcript.messages = {zelt::ChatTranscript::Message("user", question, false), answerMessage};
    const zelt::ChatStore store(library.library().paths());
    store.save(transcript);
    // The export is made from the conversation loaded back by its id, so it shows what was stored
    // and not what is still in memory.
    std::cout << "\nSAVED CONVERSATIONS: " << store.list().size() << "\nMARKDOWN EXPORT:\n"
              << zelt::ChatStore::markdown(*store.load(transcript.id));

    std::cout << "\nREQUESTS: " << server.requestCount() << ", REFUSED: " << server.problems().size() << "\n";
    for (const std::string& problem : server.problems()) std::cout << "  " << problem << "\n";
    // Besides refused requests, a streamed text that differs from the returned answer also gives
    // 1, for example when a lead-in was not discarded or a piece was lost.
    return server.problems().empty() && streamed == answer ? 0 : 1;
}

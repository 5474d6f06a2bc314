/*
 * Runs ChatAgent against a fake model server and a small real library, and checks both what the
 * caller gets and what is sent. Tool calls in a streamed reply are run, their outputs join the
 * conversation, and the conversation is sent again for the next reply. The tests compare the
 * server's requests, agent.items() and the steps and deltas the fixture gathers. Several guard one
 * rule: a call that stays in the conversation has an output, even after a stop or an exception,
 * since the next request carries both.
 */
#include "ZeltCore/agent/ChatAgent.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "ZeltCore/agent/BriefingFailed.hpp"
#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/core/agent/AgentLibrary.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/FakeModelServer.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using test::FakeModelServer;
using test::makePage;
using Reply = FakeModelServer::Reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Reads the documents table for as long as it runs, so that another connection can see it run.
const std::string forever =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n, documents";

json call(const std::string& name, const json& arguments, const std::string& id) {
    return FakeModelServer::functionCall(name, arguments, id);
}

// Each test gets a library with one document, its own server and empty lists. steps and deltas are
// not cleared between questions, so a test that asks twice sees the entries of both.
class ChatAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        library.add({.id = "abab000000000001", .path = "lipids.pdf", .title = "Lipid panel", .date = "2024-04-02",
                     .pages = {makePage(1, "en", "LDL cholesterol 3.1 mmol/L")}});
        server.requireCallOutputs(true);
    }

    // The waiter returns at once, so a pause between requests costs no time. The 60-second query
    // limit is long enough for the endless statement to end through the stop and not through the
    // limit.
    ChatAgent makeAgent(Settings settings) {
        return ChatAgent(library.library(), std::move(settings),
                         {.baseURL = server.baseURL(), .waiter = [](std::chrono::seconds, std::stop_token) {}},
                         {.queryTimeLimit = 60s});
    }

    Settings keyed() {
        Settings settings;
        settings.openaiAPIKey = server.apiKey();
        return settings;
    }

    // The callbacks may run on another thread, as in the stop test, so steps and deltas are read
    // after ask has returned or its future has been waited for.
    std::string ask(ChatAgent& agent, const std::string& question, std::stop_token stop = {}) {
        return agent.ask(
            question, [this](const ChatStep& step) { steps.push_back(step); },
            [this](const std::string& delta) { deltas.push_back(delta); }, stop);
    }

    test::AgentLibrary library;
    FakeModelServer server;
    std::vector<ChatStep> steps;
    std::vector<std::string> deltas;
};

// A conversation whose instructions could not be built (the documents the model is told of
// could not be read) asks the model nothing: not with the instructions of an empty library, not
// after a new conversation either; the question does not join the conversation, and the
// failure says why in words, the read's own failure kept for the log.
TEST_F(ChatAgentTest, AConversationItCannotBriefAsksTheModelNothing) {
    const std::filesystem::path database = library.library().paths().databasePath();
    test::damagePages(database, test::pagesOf(database, "documents"));
    ChatAgent agent = makeAgent(keyed());
    // Queued so that a request sent by mistake would get an answer and reach ADD_FAILURE, instead
    // of failing for want of a reply.
    server.enqueue(Reply::streamedTurn({"You have no documents."}));
    for (const char* when : {"first", "again", "after a new conversation"}) {
        SCOPED_TRACE(when);
        if (std::string(when) == "after a new conversation") agent.reset();
        try {
            ask(agent, "How many documents?");
            ADD_FAILURE() << "the model was asked";
        } catch (const BriefingFailed& failed) {
            EXPECT_STREQ(failed.what(), "The assistant was not asked: Zelt could not read your records to tell it what "
                                        "they hold. The library's database is damaged or not a database.");
            EXPECT_TRUE(failed.needsNewDatabase());
        }
        EXPECT_THAT(agent.items(), IsEmpty());
    }
    EXPECT_THAT(server.requests(), IsEmpty());
    EXPECT_THAT(deltas, IsEmpty());
}

TEST_F(ChatAgentTest, TwoRequestsWithAToolCallAndStreamedText) {
    ChatAgent agent = makeAgent(keyed());
    const json sqlCall = call("sql_query", {{"sql", "SELECT COUNT(*) AS n FROM documents"}}, "call_1");
    server.enqueue(Reply::streamedTurn({"Let me ", "look."}, {sqlCall}, "enc-1").expecting({.stream = true}));
    server.enqueue(Reply::streamedTurn({"You have ", "one document.\nFollow-ups: Which one? | When?"}));

    const std::string answer = ask(agent, "How many documents?");
    EXPECT_EQ(answer, "You have one document.\nFollow-ups: Which one? | When?");
    // The single NUL character separates the text of the two replies, so a receiver can tell where
    // the second begins. The returned answer holds the second reply's text alone.
    EXPECT_THAT(deltas, ElementsAre("Let me ", "look.", std::string(1, '\0'), "You have ",
                                    "one document.\nFollow-ups: Which one? | When?"));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].tool, "sql_query");
    EXPECT_EQ(steps[0].resultPreview, "n\n1\n");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const json& first = requests[0].json;
    EXPECT_EQ(first["model"], Settings::defaultChatModel);
    EXPECT_EQ(first["instructions"], agent.tools().buildInstructions(false));
    EXPECT_EQ(first["input"], json::array({{{"role", "user"}, {"content", "How many documents?"}}}));
    EXPECT_EQ(first["tools"], json(ChatTools::definitions()));
    EXPECT_EQ(first["store"], false);
    // As the service is told to store nothing, the reasoning is asked for in encrypted form and
    // sent back by the agent, as input[1] of the second request shows.
    EXPECT_EQ(first["include"], json::array({"reasoning.encrypted_content"}));
    EXPECT_EQ(first["max_output_tokens"], 16000);
    EXPECT_EQ(first["reasoning"], json({{"effort", "low"}}));
    EXPECT_FALSE(first.contains("tool_choice"));

    const json& input = requests[1].json["input"];
    // Question, reasoning, message, call, output: the reply's items go back in this order with the
    // output after them. The final answer then makes six items in the conversation.
    ASSERT_EQ(input.size(), 5u);
    EXPECT_EQ(input[1]["type"], "reasoning");
    EXPECT_EQ(input[1]["encrypted_content"], "enc-1");
    EXPECT_EQ(input[2]["type"], "message");
    EXPECT_EQ(input[3], sqlCall);
    EXPECT_EQ(input[4], json({{"type", "function_call_output"}, {"call_id", "call_1"}, {"output", "n\n1\n"}}));
    EXPECT_EQ(agent.items().size(), 6u);
    EXPECT_THAT(server.problems(), IsEmpty());
}

TEST_F(ChatAgentTest, StopDuringAToolCallLeavesEveryCallAnsweredSoTheNextQuestionIsAccepted) {
    ChatAgent agent = makeAgent(keyed());
    // The first call does not end by itself, and the second is still waiting behind it when the
    // stop comes.
    server.enqueue(Reply::streamedTurn({}, {call("sql_query", {{"sql", forever}}, "c1"),
                                            call("search_records", {{"query", "ldl"}, {"limit", nullptr}}, "c2")}));
    std::stop_source stop;
    auto asked = std::async(std::launch::async, [&] { return ask(agent, "Count forever", stop.get_token()); });
    // Stopped while the first call's statement runs.
    ASSERT_TRUE(test::waitForAReader(library.library().paths().databasePath()));
    stop.request_stop();
    EXPECT_THROW(asked.get(), Cancelled);
    // The one step is c1's; c2 never ran and is not reported as a step, yet it gets an output
    // below.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].resultPreview, "Error: the query was stopped because the user pressed Stop.");

    server.enqueue(Reply::streamedTurn({"Fine."}));
    EXPECT_EQ(ask(agent, "Something else?"), "Fine.");
    EXPECT_THAT(server.problems(), IsEmpty());
    const json input = server.requests()[1].json["input"];
    // Old question, two calls, two outputs, new question: 1 + 2 + 2 + 1 = 6.
    ASSERT_EQ(input.size(), 6u);
    EXPECT_EQ(input[3]["call_id"], "c1");
    EXPECT_EQ(input[4], json({{"type", "function_call_output"},
                              {"call_id", "c2"},
                              {"output", "Stopped: the user pressed Stop before this tool finished."}}));
    EXPECT_EQ(input[5]["content"], "Something else?");
}

TEST_F(ChatAgentTest, AFailureInAToolRoundAnswersTheRemainingCalls) {
    ChatAgent agent = makeAgent(keyed());
    json noID = call("sql_query", {{"sql", "SELECT 1"}}, "x");
    noID.erase("call_id");
    server.enqueue(Reply::streamedTurn({}, {noID, call("sql_query", {{"sql", "SELECT 2"}}, "c2")}));
    // The exception comes from the caller's own step callback, after the first call has run; ask
    // passes it on, but not before the calls are answered.
    EXPECT_THROW(agent.ask("Q", [](const ChatStep&) { throw std::runtime_error("the screen went away"); },
                           [](const std::string&) {}),
                 std::runtime_error);
    const std::vector<json> items = agent.items();
    // One question, two calls and two outputs. The call without an id is answered with an empty
    // one, and c2 is answered too although the round broke off before it.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3], json({{"type", "function_call_output"},
                              {"call_id", ""},
                              {"output", "Error: this tool call failed: the screen went away"}}));
    EXPECT_EQ(items[4]["call_id"], "c2");
}

TEST_F(ChatAgentTest, ANewConversationDuringAQuestionGetsNothingOfIt) {
    ChatAgent agent = makeAgent(keyed());
    server.enqueue(Reply::streamedTurn({}, {call("sql_query", {{"sql", "SELECT 1"}}, "c1")}));
    // The step arrives while no lock is held, as a reset from the screen's thread may.
    EXPECT_THROW(agent.ask("Old question", [&](const ChatStep&) { agent.reset(); }, [](const std::string&) {}),
                 Cancelled);
    // Neither the question nor its call survives the reset, and the output is not added
    // afterwards, where it would have no call to belong to.
    EXPECT_THAT(agent.items(), IsEmpty());

    server.enqueue(Reply::streamedTurn({"New."}));
    EXPECT_EQ(ask(agent, "New question"), "New.");
    EXPECT_EQ(server.requests().back().json["input"],
              json::array({{{"role", "user"}, {"content", "New question"}}}));
    EXPECT_THAT(server.problems(), IsEmpty());
}

TEST_F(ChatAgentTest, TheFourteenthRequestForbidsToolsAndTheAnswerSaysItCouldNotFinish) {
    ChatAgent agent = makeAgent(keyed());
    int round = 0;
    // Each reply asks for a tool again under a fresh id, r0 to r13, so the loop ends through the
    // agent's own limit.
    server.respondWith([&round](const FakeModelServer::Request&) {
        return Reply::streamedTurn({}, {call("sql_query", {{"sql", "SELECT 1"}}, "r" + std::to_string(round++))});
    });
    EXPECT_EQ(ask(agent, "Loop"), "I couldn't finish looking this up. Try a narrower question.");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 14u);
    EXPECT_FALSE(requests[12].json.contains("tool_choice"));
    EXPECT_EQ(requests[13].json["tool_choice"], "none");
    // The fourteenth reply brings a call in spite of "none"; it still yields a step, so there are
    // as many steps as requests.
    EXPECT_EQ(steps.size(), 14u);
    EXPECT_THAT(server.problems(), IsEmpty());
}

TEST_F(ChatAgentTest, ReasoningOnlyForReasoningModels) {
    for (const auto& [model, reasoning] : std::vector<std::pair<std::string, bool>>{
             {"gpt-4.1", false}, {"o3", true}, {"gpt-5-mini", true}, {"gpt-6.2-sol", true}}) {
        Settings settings = keyed();
        settings.chatModel = model;
        // An effort is set for each model, so the model alone decides whether reasoning is sent:
        // gpt-4.1 gets none even with "high".
        settings.chatEffort = "high";
        ChatAgent agent = makeAgent(settings);
        server.enqueue(Reply::streamedOutput({"ok"}).expecting({.model = model}));
        EXPECT_EQ(ask(agent, "Q"), "ok");
        EXPECT_EQ(server.requests().back().json.contains("reasoning"), reasoning) << model;
    }
    EXPECT_THAT(server.problems(), IsEmpty());
}

TEST_F(ChatAgentTest, IncompleteAnswersAndAMissingKey) {
    ChatAgent agent = makeAgent(keyed());
    // Turns a finished response into one cut off at the token limit and sends it as a single
    // event, without text deltas. Empty text also empties the output list, which leaves the agent
    // nothing to return but the reason, as an error.
    const auto incomplete = [](const std::string& text) {
        json response = FakeModelServer::completedResponse(text);
        response["status"] = "incomplete";
        response["incomplete_details"] = {{"reason", "max_output_tokens"}};
        if (text.empty()) response["output"] = json::array();
        return Reply::events({{{"type", "response.incomplete"}, {"response", response}}});
    };
    server.enqueue(incomplete("Partial answer"));
    EXPECT_EQ(ask(agent, "Q1"), "Partial answer");
    server.enqueue(incomplete(""));
    try {
        ask(agent, "Q2");
        ADD_FAILURE() << "no error";
    } catch (const OpenAIError& error) {
        EXPECT_STREQ(error.what(), "OpenAI response incomplete: max_output_tokens");
    }

    Settings noKey;
    noKey.openaiAPIKey = "";
    ChatAgent keyless = makeAgent(noKey);
    EXPECT_THROW(ask(keyless, "Q"), OpenAIError);
    EXPECT_THAT(keyless.items(), IsEmpty());
    // Still the two requests of the first agent: the missing key is noticed before anything is
    // sent.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ChatAgentTest, RestoreAndNote) {
    ChatAgent agent = makeAgent(keyed());
    // Entries with empty text are skipped, and a role other than user becomes assistant here, so
    // three entries give two items.
    agent.restore({{"user", "Question"}, {"assistant", ""}, {"system", "A note"}});
    EXPECT_THAT(agent.items(), ElementsAre(json({{"role", "user"}, {"content", "Question"}}),
                                           json({{"role", "assistant"}, {"content", "A note"}})));
    agent.note("user", "");
    agent.note("voice", "Spoken answer");
    EXPECT_EQ(agent.items().back(), json({{"role", "assistant"}, {"content", "Spoken answer"}}));
    agent.reset();
    EXPECT_THAT(agent.items(), IsEmpty());
}

TEST(ChatAgentFollowUps, SplitsTheClosingLine) {
    using Split = ChatAgent::FollowUpSplit;
    const std::string long160(160, 'x');
    // The marker is found in other letter case, in bold and in the middle of a line. Suggestions
    // lose bullets, dashes and asterisks at their ends, and empty or overlong ones are dropped.
    // Three are kept at most: "a | b | | c | d" gives a, b and c. Without a marker the text is
    // trimmed and the list stays empty.
    const std::vector<std::pair<std::string, Split>> cases = {
        {"Your LDL fell.\n**Follow-ups:** What about HDL? | Is it normal? | - Should I retest?",
         {"Your LDL fell.", {"What about HDL?", "Is it normal?", "Should I retest?"}}},
        {"  Plain answer.\n\n", {"Plain answer.", {}}},
        {"Answer. follow-UPS: one | two", {"Answer.", {"one", "two"}}},
        {"A\nFollow-ups: a | b | | c | d", {"A", {"a", "b", "c"}}},
        {"A\nFollow-ups: " + long160 + " | • short *", {"A", {"short"}}},
    };
    for (const auto& [answer, expected] : cases) EXPECT_EQ(ChatAgent::splitFollowUps(answer), expected) << answer;
}

}  // namespace
}  // namespace zelt

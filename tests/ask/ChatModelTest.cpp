#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ZeltCore/agent/ChatAgent.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/ask/ChatFixture.hpp"

namespace zeltara::test {
namespace {

using zelt::test::FakeModelServer;
using Reply = FakeModelServer::Reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A turn that streams text, then calls the SQL tool; then the answer with its follow-ups.
void enqueueAnswerWithSteps(FakeModelServer& server) {
    server.enqueue(Reply::streamedTurn(
        {"Let me ", "check."},
        {FakeModelServer::functionCall("sql_query", {{"sql", "SELECT COUNT(*) AS n FROM documents"}}, "call_1")}));
    server.enqueue(Reply::streamedTurn({"You have **no** documents ", "([list](zelt://doc/00aa11bb22cc33dd?page=2)).\n",
                                        "**Follow-ups:** What next? | Why?"}));
}

TEST(ChatModel, AQuestionStreamsStepsAndTextThenKeepsFollowUpsAndSaves) {
    ChatFixture f;
    enqueueAnswerWithSteps(f.server);
    std::vector<std::string> texts;
    f.chat->chatMessages.onChange(f.chat.get(), [&] {
        const auto& messages = f.chat->chatMessages();
        if (messages.size() == 2) texts.push_back(messages[1].text);
    });
    const auto revision = f.chat->chatRevision();
    f.askAndWait("How many documents?");

    EXPECT_THAT(f.server.problems(), IsEmpty());
    const auto& messages = f.chat->chatMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role, "user");
    EXPECT_EQ(messages[0].text, "How many documents?");
    const auto& answer = messages[1];
    EXPECT_EQ(answer.text, "You have **no** documents ([list](zelt://doc/00aa11bb22cc33dd?page=2)).");
    EXPECT_THAT(answer.followUps, ElementsAre("What next?", "Why?"));
    ASSERT_EQ(answer.steps.size(), 1u);
    EXPECT_EQ(answer.steps[0].tool, "sql_query");
    EXPECT_FALSE(answer.isError);
    // The text streamed before the tool call was taken back before the answer streamed.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Let me check."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), ""), texts.end());
    EXPECT_GT(f.chat->chatRevision(), revision + 4);

    // Saved under its id with a title from the question.
    const auto saved = f.store().load(f.chat->chat().id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "How many documents?");
    EXPECT_EQ(saved->messages.size(), 2u);
    ASSERT_EQ(f.chat->chatList().size(), 1u);
    EXPECT_EQ(f.chat->chatList()[0].id, f.chat->chat().id);
}

TEST(ChatModel, StopEndsTheAnswerWithWhatHadStreamedOrStopped) {
    ChatFixture f;
    // Stopped after text had streamed: the text stays, marked as stopped, not as an error.
    Reply partial = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Half an "}},
                                   {{"type", "response.output_text.delta"}, {"delta", "answer"}}},
                                  false);
    partial.ending = Reply::Ending::stall;
    f.server.enqueue(partial);
    f.chat->sendChat("First");
    ASSERT_TRUE(waitUntil([&] { return f.chat->chatMessages()[1].text == "Half an answer"; }));
    // A second question while one runs changes nothing.
    f.chat->sendChat("Another");
    EXPECT_EQ(f.chat->chatMessages().size(), 2u);
    f.chat->stopAnswer();
    waitUntil([&] { return !f.chat->chatBusy(); });
    EXPECT_EQ(f.chat->chatMessages()[1].text, "Half an answer\n\n*You stopped the answer here.*");
    EXPECT_FALSE(f.chat->chatMessages()[1].isError);

    // Stopped before anything arrived: "Stopped.".
    f.server.enqueue(Reply::stalled());
    f.chat->sendChat("Slow question");
    ASSERT_TRUE(f.server.waitForRequests(2));
    f.chat->stopAnswer();
    waitUntil([&] { return !f.chat->chatBusy(); });
    EXPECT_EQ(f.chat->chatMessages()[3].text, "Stopped.");
    EXPECT_FALSE(f.chat->chatMessages()[3].isError);
    f.server.releaseStalled();
}

// Quitting, or leaving the conversation, while an answer streams saves it marked as cut off:
// what had streamed, then the note (or "Stopped." when nothing had); text that still arrives
// is dropped, and the answer's end does not save it as whole.
TEST(ChatModel, AnAnswerCutShortByQuittingOrLeavingIsSavedAsCutOff) {
    const std::string cutOff = "Half an answer\n\n*Stopped: the answer was cut off here.*";
    struct Case {
        const char* how;
        bool streamed;
        std::string saved;
    };
    const Case cases[] = {{"quit", true, cutOff}, {"quit", false, "Stopped."}, {"new", true, cutOff}};
    for (const Case& c : cases) {
        ChatFixture f;
        Reply reply = Reply::stalled();
        if (c.streamed) {
            reply = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Half an "}},
                                   {{"type", "response.output_text.delta"}, {"delta", "answer"}}},
                                  false);
            reply.ending = Reply::Ending::stall;
        }
        f.server.enqueue(reply);
        f.chat->sendChat("First");
        ASSERT_TRUE(f.server.waitForRequests(1));
        if (c.streamed) {
            ASSERT_TRUE(waitUntil([&] { return f.chat->chatMessages()[1].text == "Half an answer"; }));
        }
        const std::string id = f.chat->chat().id;
        if (std::string(c.how) == "quit") {
            f.model().prepareToQuit();
        } else {
            f.chat->newChat();
        }
        waitUntil([&] { return !f.chat->chatBusy(); });
        f.server.releaseStalled();
        f.settleFiles();
        const auto saved = f.store().load(id);
        ASSERT_TRUE(saved) << c.how;
        ASSERT_EQ(saved->messages.size(), 2u) << c.how;
        EXPECT_EQ(saved->messages[1].text, c.saved) << c.how;
        EXPECT_FALSE(saved->messages[1].isError) << c.how;
        if (std::string(c.how) == "quit") {
            EXPECT_EQ(f.chat->chatMessages()[1].text, c.saved);
        }
    }
}

TEST(ChatModel, GuardFailuresShowTheQuestionAndAnErrorAndMoveTheScreen) {
    ChatFixture f({}, false);
    const auto revision = f.chat->chatRevision();
    f.chat->sendChat("Anything");
    const auto& messages = f.chat->chatMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].isError);
    EXPECT_EQ(messages[1].text, "Add your OpenAI API key in Settings (Ctrl+,) first.");
    EXPECT_FALSE(f.chat->chatBusy());
    EXPECT_GT(f.chat->chatRevision(), revision);
    EXPECT_EQ(f.server.requestCount(), 0u);
}

TEST(ChatModel, AServiceFailureBecomesAnErrorAnswerThatIsSaved) {
    ChatFixture f;
    f.server.enqueue(Reply::error(400, R"({"error":{"message":"bad request"}})"));
    f.askAndWait("Fails");
    const auto& answer = f.chat->chatMessages()[1];
    EXPECT_TRUE(answer.isError);
    EXPECT_FALSE(answer.text.empty());
    EXPECT_TRUE(f.store().load(f.chat->chat().id));
}

// The notices of the retries as an answer takes `requests` requests: each pause when it starts,
// the attempt after it when that runs, then none once the answer has ended.
std::vector<std::optional<std::string>> retryNotices(const std::string& reason, std::size_t requests) {
    std::vector<std::optional<std::string>> notices;
    for (std::size_t failed = 1; failed < requests; ++failed) {
        const std::string wait = std::to_string(2 << (failed - 1));
        notices.emplace_back(reason + "; trying again in " + wait + " s (attempt " + std::to_string(failed) + " of 6)");
        notices.emplace_back(reason + "; trying again now (attempt " + std::to_string(failed + 1) + " of 6)");
    }
    if (requests > 1) notices.emplace_back(std::nullopt);
    return notices;
}

// What the answer waits for is shown in place of "Thinking": the question is asked again as
// processing asks again, with the same waits and words, and its answer still streams; when the
// attempts run out, or the answer breaks off after some of it has streamed, the end is told in
// the same words, and what had streamed stays.
TEST(ChatModel, WhatTheAnswerWaitsForIsShownInPlaceOfThinking) {
    const std::string lost = "The connection to the model service was lost";
    Reply cut = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Fourteen words "}},
                               {{"type", "response.output_text.delta"}, {"delta", "had streamed"}}},
                              false);
    cut.ending = Reply::Ending::drop;
    struct Case {
        const char* name;
        Reply failure;
        std::string reason;
        // Whether every request meets the failure; otherwise only the first does.
        bool always;
        std::string answer;
        bool isError;
    };
    const std::vector<Case> cases = {
        {"a busy service", Reply::error(503, "busy"), "The model service is busy (HTTP 503)", false, "Fine.", false},
        {"the connection closed before any byte", Reply::closed(), lost, false, "Fine.", false},
        {"an idle time-out", Reply::stalled(), "The model service did not answer in time", false, "Fine.", false},
        {"the connection closed before any byte, every time", Reply::closed(), lost, true,
         lost + "; gave up after 6 attempts", true},
        {"the connection cut after some text", cut, lost, true,
         "Fourteen words had streamed\n\n*The answer was cut off here. " + lost +
             " while the answer was being written.*",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatFixture f({}, true, {.idle = std::chrono::seconds(1)});
        f.server.enqueue(c.failure.expecting({.stream = true}));
        // Every later request is answered: on a loaded machine an answer, too, may fall silent for
        // the short idle limit and is then asked for again the same way.
        f.server.respondWith([&c](const FakeModelServer::Request&) {
            return (c.always ? c.failure : Reply::streamedTurn({"Fi", "ne."})).expecting({.stream = true});
        });
        std::vector<std::optional<std::string>> notices;
        f.chat->waitNotice.onChange(f.chat.get(), [&] { notices.push_back(f.chat->waitNotice()); });
        std::vector<std::string> texts;
        f.chat->chatMessages.onChange(f.chat.get(), [&] {
            if (f.chat->chatMessages().size() == 2) texts.push_back(f.chat->chatMessages()[1].text);
        });
        f.askAndWait("How am I?");
        EXPECT_EQ(notices, retryNotices(c.reason, f.server.requestCount()));
        EXPECT_FALSE(f.chat->waitNotice());
        const auto& answer = f.chat->chatMessages()[1];
        EXPECT_EQ(answer.text, c.answer);
        EXPECT_EQ(answer.isError, c.isError);
        if (!c.isError) {
            const std::string streamed = c.always ? "Fourteen words had streamed" : "Fi";
            EXPECT_NE(std::find(texts.begin(), texts.end(), streamed), texts.end()) << "the answer streamed";
        }
        if (c.always) {
            EXPECT_EQ(f.server.requestCount(), c.isError ? 6u : 1u);
        }
        EXPECT_THAT(f.server.problems(), IsEmpty());
    }
}

TEST(ChatModel, SavingFollowsTheSettingUnlessForcedAndKeepsOnlyConversationsWithAQuestion) {
    ChatFixture f;
    f.harness.settings.saveChats = false;
    f.server.enqueue(Reply::streamedTurn({"Answer."}));
    f.askAndWait("Not kept");
    EXPECT_FALSE(f.store().load(f.chat->chat().id));
    EXPECT_THAT(f.chat->chatList(), IsEmpty());
    f.chat->persistChat(true);
    f.settleFiles();
    EXPECT_TRUE(f.store().load(f.chat->chat().id));
    EXPECT_EQ(f.chat->chatList().size(), 1u);

    // Nothing with a question: nothing to save.
    f.chat->newChat();
    f.chat->chatMessages = {zelt::ChatTranscript::Message("assistant", "Only me", false)};
    f.chat->persistChat(true);
    f.settleFiles();
    EXPECT_FALSE(f.store().load(f.chat->chat().id));
}

TEST(ChatModel, AFailedSaveGoesToTheActivityLog) {
    ChatFixture f;
    // A file where the chats folder should be.
    const auto chats = f.store().directory();
    std::filesystem::create_directories(chats.parent_path());
    std::ofstream(chats) << "in the way";
    f.server.enqueue(Reply::streamedTurn({"Answer."}));
    f.askAndWait("Question");
    EXPECT_TRUE(logHas(f.model(), "Could not save the conversation: "));
    EXPECT_FALSE(f.model().alertMessage());
}

TEST(ChatModel, OpeningNewAndDeletingWorkOnTheFilesAndTheAgent) {
    ChatFixture f;
    f.server.enqueue(Reply::streamedTurn({"First answer."}));
    f.askAndWait("First question");
    const std::string first = f.chat->chat().id;

    f.chat->newChat();
    EXPECT_THAT(f.chat->chatMessages(), IsEmpty());
    EXPECT_EQ(f.chat->chat().title, "New conversation");
    f.server.enqueue(Reply::streamedTurn({"Second answer."}));
    f.askAndWait("Second question");
    const std::string second = f.chat->chat().id;
    ASSERT_EQ(f.chat->chatList().size(), 2u);
    EXPECT_EQ(f.chat->chatList()[0].id, second);

    f.chat->openChat(first);
    waitUntil([&] { return f.chat->chat().id == first; });
    ASSERT_EQ(f.chat->chatMessages().size(), 2u);
    EXPECT_EQ(f.chat->chatMessages()[1].text, "First answer.");
    // The agent continues the opened conversation.
    f.server.enqueue(Reply::streamedTurn({"Third answer."}));
    f.askAndWait("Third question");
    const auto request = f.server.requests().back().json;
    EXPECT_NE(request.dump().find("First question"), std::string::npos);
    EXPECT_EQ(request.dump().find("Second question"), std::string::npos);

    // A conversation whose file is gone leaves the open one as it is.
    std::filesystem::remove(f.store().directory() / (second + ".json"));
    f.chat->openChat(second);
    f.settleFiles();
    EXPECT_EQ(f.chat->chat().id, first);

    f.chat->deleteChat(first);
    f.settleFiles();
    EXPECT_THAT(f.chat->chatMessages(), IsEmpty());
    EXPECT_NE(f.chat->chat().id, first);
    EXPECT_THAT(f.chat->chatList(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(f.store().directory() / (first + ".json")));
}

TEST(ChatModel, DeletingWhileAnAnswerStreamsEmptiesTheScreenAndSavesNothing) {
    ChatFixture f;
    f.server.enqueue(Reply::stalled());
    f.chat->sendChat("Long one");
    ASSERT_TRUE(f.server.waitForRequests(1));
    const std::string id = f.chat->chat().id;
    f.chat->deleteChat(id);
    EXPECT_THAT(f.chat->chatMessages(), IsEmpty());
    waitUntil([&] { return !f.chat->chatBusy(); });
    f.server.releaseStalled();
    f.settleFiles();
    EXPECT_THAT(f.chat->chatMessages(), IsEmpty());
    EXPECT_THAT(f.chat->chatList(), IsEmpty());
}

TEST(ChatModel, RenamingTrimsKeepsPlacesAndShowsFailures) {
    ChatFixture f;
    f.server.enqueue(Reply::streamedTurn({"A."}));
    f.askAndWait("Older");
    const std::string older = f.chat->chat().id;
    f.chat->newChat();
    f.server.enqueue(Reply::streamedTurn({"B."}));
    f.askAndWait("Newer");
    const std::string newer = f.chat->chat().id;

    f.chat->renameChat(older, "   ");
    f.chat->renameChat(older, "  Renamed older  ");
    f.settleFiles();
    ASSERT_EQ(f.chat->chatList().size(), 2u);
    EXPECT_EQ(f.chat->chatList()[1].id, older);  // its place is kept
    EXPECT_EQ(f.chat->chatList()[1].title, "Renamed older");

    f.chat->openChat(older);
    waitUntil([&] { return f.chat->chat().id == older; });
    f.chat->renameChat(older, "Top now");
    f.settleFiles();
    EXPECT_EQ(f.chat->chatList()[0].id, older);  // saving the open one moves it up
    EXPECT_EQ(f.chat->chatList()[0].title, "Top now");

    // A later save keeps a title the user gave.
    f.server.enqueue(Reply::streamedTurn({"C."}));
    f.askAndWait("More");
    EXPECT_EQ(f.store().load(older)->title, "Top now");

    // A rename that cannot be written says so.
    const auto file = f.store().directory() / (newer + ".json");
    std::filesystem::permissions(f.store().directory(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    f.chat->renameChat(newer, "Cannot");
    f.settleFiles();
    std::filesystem::permissions(f.store().directory(), std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        ASSERT_TRUE(f.model().alertMessage());
        EXPECT_EQ(f.model().alertMessage()->rfind("Could not rename the conversation: ", 0), 0u);
    }
    EXPECT_TRUE(std::filesystem::exists(file));

    // So does one whose file no longer reads, which is kept as it is.
    f.model().alertMessage = std::nullopt;
    const std::string cutShort = R"({"id": ")";
    std::ofstream(file, std::ios::trunc) << cutShort;
    f.chat->renameChat(newer, "Damaged");
    f.settleFiles();
    EXPECT_EQ(f.model().alertMessage(), "Could not rename the conversation: The saved conversation " + file.string() +
                                            " could not be read: it is no conversation this version of Zelt reads "
                                            "(damaged, or saved by a newer version). It is kept as it is.");
    EXPECT_EQ(zelt::readFile(file), cutShort);
}

TEST(ChatModel, ExportWritesTheMarkdownAndShowsAFailure) {
    ChatFixture f;
    f.server.enqueue(Reply::streamedTurn({"An answer."}));
    f.askAndWait("Export / me");
    f.exportTarget = f.harness.dir / "out";
    std::filesystem::create_directories(*f.exportTarget);
    f.chat->exportConversation();
    f.settleFiles();
    const auto written = f.harness.dir / "out" / "Export - me.md";
    ASSERT_TRUE(std::filesystem::exists(written));
    std::ifstream in(written);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, f.chat->markdown());

    f.exportTarget = f.harness.dir / "missing" / "x.md";
    f.chat->exportConversation();
    f.settleFiles();
    ASSERT_TRUE(f.model().alertMessage());
    EXPECT_EQ(f.model().alertMessage()->rfind("Could not export the conversation: ", 0), 0u);
}

TEST(ChatModel, TheAskLaunchArgumentAsksOnceTheLibraryIsOpen) {
    ChatFixture asked(Arguments{{"ask", "From the launch"}});
    waitUntil([&] { return asked.chat->chatMessages().size() == 2; });
    EXPECT_EQ(asked.chat->chatMessages()[0].text, "From the launch");
}

}  // namespace
}  // namespace zeltara::test

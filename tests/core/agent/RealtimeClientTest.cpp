/*
 * Drives RealtimeClient, the voice session with a realtime model, mostly against a fake server in
 * the same process. The parts that need no connection come first: the address, the settings and
 * the history replayed as messages. Each connection test then lets the server speak, refuse or
 * fail, and checks the messages it received, the events the client reported to its handler, or
 * both. A session becomes ready through session.created, the client's session.update and the
 * server's session.updated, and its end is a closed event, after an error event if it failed.
 * Tests wait for an event or a message before they compare.
 */
#include "ZeltCore/agent/RealtimeClient.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZeltCore/agent/BriefingFailed.hpp"
#include "ZeltCore/processing/OpenAIClient.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Text.hpp"
#include "tests/core/agent/RealtimeFixture.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/RawListener.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/SelfSignedServer.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using test::describe;
using test::Event;
using test::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string refusal401 =
    "OpenAI refused the voice session (HTTP 401). Check the API key and that the model \u201Cgpt-realtime-2.1\u201D "
    "is available to it.";

// Reduces messages to their types, in the order given, so a test can compare the sequence; a
// message with no type counts as an empty string.
std::vector<std::string> types(const std::vector<test::FakeRealtimeServer::Message>& messages) {
    std::vector<std::string> found;
    for (const auto& message : messages) found.push_back(json::parse(message.data).value("type", ""));
    return found;
}

// Reads an expected object from the source tree. A file that is not there gives empty text, on
// which json::parse throws, so the test fails instead of comparing with nothing.
json golden(const std::string& name) {
    std::ifstream file(std::filesystem::path(ZELT_TEST_SOURCE_DIR) / "core/agent/golden" / name);
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
}

TEST(RealtimeClientURL, FollowsTheBaseURL) {
    // https becomes wss and http becomes ws; a slash at the end is not doubled, and a path in the
    // base stays in front. The model is percent-encoded byte by byte in UTF-8, so é becomes
    // %C3%A9.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"https://api.openai.com", "gpt-realtime-2.1", "wss://api.openai.com/v1/realtime?model=gpt-realtime-2.1"},
        {"http://127.0.0.1:8123/", "gpt-realtime", "ws://127.0.0.1:8123/v1/realtime?model=gpt-realtime"},
        {"https://proxy.example/openai", "a b/c&d=é", "wss://proxy.example/openai/v1/realtime?model=a%20b%2Fc%26d%3D%C3%A9"},
    };
    for (const auto& [base, model, expected] : cases) EXPECT_EQ(RealtimeClient::url(base, model), expected) << base;

    test::ScopedEnvironment environment;
    environment.unset("Zelt_OPENAI_BASE_URL");
    EXPECT_EQ(RealtimeClient::url(OpenAIClient::defaultBaseURL(), "gpt-realtime-2.1"),
              "wss://api.openai.com/v1/realtime?model=gpt-realtime-2.1");
}

TEST(RealtimeClientConfig, ComesFromTheSettings) {
    Settings settings;
    settings.realtimeModel = "gpt-realtime-mini";
    settings.realtimeVoice = "cedar";
    settings.transcriptionModel = "gpt-4o-transcribe";
    settings.pushToTalk = true;
    EXPECT_EQ(RealtimeClient::Config::from(settings),
              (RealtimeClient::Config{.model = "gpt-realtime-mini", .voice = "cedar",
                                      .transcriptionModel = "gpt-4o-transcribe", .pushToTalk = true, .textOnly = false}));
}

TEST(RealtimeClientHistory, ReplaysTheLastTwelveTurnsCut) {
    RealtimeClient::History history;
    // Even turns are the user's, odd ones the assistant's. The last 12 of 20 are turns 8 to 19,
    // and empty turns are dropped after that cut: 12 - 1 = 11 messages, from turn 8 on. Dropped
    // before it, the list would have started at turn 7.
    for (int i = 0; i < 20; ++i) history.emplace_back(i % 2 == 0 ? "user" : "assistant", "turn " + std::to_string(i));
    history[5].second.clear();  // before the last 12: gone anyway
    history[12].second.clear();  // among them: skipped
    history[15] = {"system", "from elsewhere"};
    std::string longText;
    // These are 10000 code points but 5000 characters as a reader sees them. A cut at 4000 code
    // points would leave 2000 characters, so the count below shows which unit is used.
    for (int i = 0; i < 5000; ++i) longText += "e\u0301";  // 5000 characters of two code points each
    history[19].second = longText;

    const std::vector<json> messages = RealtimeClient::historyMessages(history);
    ASSERT_EQ(messages.size(), 11u) << json(messages).dump(1);
    EXPECT_EQ(messages[0]["item"]["content"][0]["text"], "turn 8");
    for (const json& message : messages) {
        EXPECT_EQ(message["type"], "conversation.item.create");
        EXPECT_EQ(message["item"]["type"], "message");
    }
    EXPECT_EQ(messages[0]["item"]["role"], "user");
    EXPECT_EQ(messages[0]["item"]["content"][0]["type"], "input_text");
    // Turns 8, 9, 10, 11, 13 and 14 come first, so turn 15 is at index 6. Its role of system is
    // replayed as the assistant's, whose text is output_text where the user's is input_text.
    const json& other = messages[6]["item"];  // turn 15
    EXPECT_EQ(other["role"], "assistant");
    EXPECT_EQ(other["content"], json::parse(R"([{"type": "output_text", "text": "from elsewhere"}])"));
    const std::string cut = messages.back()["item"]["content"][0]["text"];
    EXPECT_EQ(text::graphemeCount(cut), 4000u);
    EXPECT_EQ(cut, text::graphemePrefix(longText, 4000));
}

using RealtimeConnection = test::RealtimeFixture;

TEST_F(RealtimeConnection, HandshakeCarriesOnlyTheKeyAndTheModelFromTheEnvironment) {
    test::ScopedEnvironment environment;
    // The client's options below give no base URL, so it has to come from the environment. The
    // added slash must not show up in the target as a double one.
    environment.set("Zelt_OPENAI_BASE_URL", server.baseURL() + "/");
    client = std::make_unique<RealtimeClient>("sk-test", standardConfig(), tools, log.handler(),
                                              RealtimeClient::Options{.timeout = 5s});
    client->connect();
    ASSERT_TRUE(log.waitFor(Kind::connected));
    EXPECT_EQ(server.target(), "/v1/realtime?model=gpt-realtime-2.1");
    const auto headers = server.headers();
    ASSERT_TRUE(headers.contains("authorization"));
    EXPECT_EQ(headers.at("authorization"), "Bearer sk-test");
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(RealtimeConnection, SessionUpdateMatchesTheGoldenObjects) {
    const std::vector<std::pair<RealtimeClient::Config, std::string>> cases = {
        {standardConfig(), "realtime-session-voice.json"},
        {{.model = "gpt-realtime", .voice = "cedar", .transcriptionModel = "gpt-4o-transcribe", .pushToTalk = true,
          .textOnly = true},
         "realtime-session-push-to-talk-text.json"},
    };
    for (const auto& [config, file] : cases) {
        connect(config);
        server.send({{"type", "session.created"}});
        json update = server.waitFor("session.update");
        ASSERT_TRUE(update.is_object()) << file;
        // Instructions and tools are compared with what they are built from, then replaced by
        // markers, so that the golden file need not change with them. The clock is the one from
        // the fixture's options, or the two sets of instructions could differ.
        EXPECT_EQ(update["session"]["instructions"], tools->buildInstructions(true, options().clock));
        EXPECT_EQ(update["session"]["tools"], json(ChatTools::realtimeDefinitions()));
        update["session"]["instructions"] = "<instructions>";
        update["session"]["tools"] = "<tools>";
        EXPECT_EQ(update, golden(file)) << update.dump(2);
        client.reset();
        ASSERT_TRUE(server.waitForEnd());
    }
}

// A voice session whose instructions could not be built (the documents the model is told of
// could not be read) is never configured: no session update goes out, the read's failure is
// reported for the owner to tell damage, and the session ends in words.
TEST_F(RealtimeConnection, ASessionItCannotBriefEndsInWordsWithoutASessionUpdate) {
    const std::filesystem::path database = library.library().paths().databasePath();
    // The instructions are built from the documents table, so this makes the briefing fail once
    // session.created asks for it.
    test::damagePages(database, test::pagesOf(database, "documents"));
    connect();
    server.send({{"type", "session.created"}});
    ASSERT_TRUE(log.waitFor(Kind::closed));
    const std::vector<Event> events = test::without(log.all(), {Kind::raw, Kind::connected});
    ASSERT_EQ(events.size(), 3u) << describe(events);
    EXPECT_EQ(events[0].kind, Kind::readFailed) << describe(events);
    EXPECT_TRUE(BriefingFailed(events[0].text.value_or("")).needsNewDatabase()) << describe(events);
    const std::string words = "The assistant was not asked: Zelt could not read your records to tell it what they "
                              "hold. The library's database is damaged or not a database.";
    EXPECT_EQ(events[1], Event::error(words));
    EXPECT_EQ(events[2], Event::closed(words));
    client.reset();
    ASSERT_TRUE(server.waitForEnd());
    // Checked only after the connection has ended, when no late session.update can still arrive.
    EXPECT_THAT(server.receivedOfType("session.update"), IsEmpty());
}

TEST_F(RealtimeConnection, AudioGoesOutOneMessagePerBufferOnceReady) {
    connect();
    client->sendAudio("early");  // before "session.updated": dropped
    server.send({{"type", "session.created"}});
    // The client is ready only when its update has been answered with session.updated; audio sent
    // before that is lost, not kept for later.
    ASSERT_FALSE(server.waitFor("session.update").is_null());
    server.send({{"type", "session.updated"}});
    ASSERT_TRUE(log.waitFor(Kind::ready));

    // One mebibyte becomes 1398104 characters of base64 and must still go out as one message.
    const std::string large(1024 * 1024, '\x7f');
    // Empty audio sends nothing, and commitAudio() sends two messages, the commit and the request
    // for a response. With the update, three appends and the clear that makes 7.
    client->sendAudio("");
    // The length is given because the zero byte would otherwise end the string after one byte.
    client->sendAudio(std::string("\x01\x00\xff", 3));
    client->sendAudio(large);
    client->sendAudio("x");
    client->clearAudio();
    client->commitAudio();
    ASSERT_TRUE(server.waitForMessages(7));
    const auto received = server.received();
    EXPECT_THAT(types(received),
                ElementsAre("session.update", "input_audio_buffer.append", "input_audio_buffer.append",
                            "input_audio_buffer.append", "input_audio_buffer.clear", "input_audio_buffer.commit",
                            "response.create"));
    const auto appends = server.receivedOfType("input_audio_buffer.append");
    ASSERT_EQ(appends.size(), 3u);
    EXPECT_EQ(base64Decode(appends[0]["audio"].get<std::string>()), std::string("\x01\x00\xff", 3));
    EXPECT_EQ(base64Decode(appends[1]["audio"].get<std::string>()), large);
    EXPECT_EQ(base64Decode(appends[2]["audio"].get<std::string>()), "x");
    for (const auto& message : received) EXPECT_TRUE(message.text);
}

TEST_F(RealtimeConnection, TextAndHistoryGoOutBeforeReady) {
    connect();
    // An empty text from the user is still sent and asks for a response, while an empty turn of
    // the history is skipped. seed() asks for no response, so the count is 2 + 2 + 2 = 6.
    client->sendText("");
    client->seed({{"user", "What was my glucose?"}, {"assistant", ""}, {"assistant", "5.4"}});
    client->sendText("And before?");
    ASSERT_TRUE(server.waitForMessages(6));
    EXPECT_THAT(types(server.received()),
                ElementsAre("conversation.item.create", "response.create", "conversation.item.create",
                            "conversation.item.create", "conversation.item.create", "response.create"));
    const auto items = server.receivedOfType("conversation.item.create");
    EXPECT_EQ(items[0]["item"], json::parse(R"({"type": "message", "role": "user",
                                                "content": [{"type": "input_text", "text": ""}]})"));
    EXPECT_EQ(items[2]["item"]["content"][0]["text"], "5.4");
    EXPECT_EQ(items[3]["item"]["content"][0]["text"], "And before?");
}

TEST_F(RealtimeConnection, CancelOnlyWhileAResponseIsActive) {
    makeReady();
    // Of the three cancels only the one between response.created and response.done goes out. The
    // clear at the end is sent after the last of them, so a cancel sent by mistake would stand
    // before it in the list.
    client->cancelResponse();
    exchange({{{"type", "response.created"}}});
    client->cancelResponse();
    exchange({{{"type", "response.done"}}});
    client->cancelResponse();
    client->clearAudio();
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_THAT(types(server.received()), ElementsAre("session.update", "response.cancel", "input_audio_buffer.clear"));
}

TEST_F(RealtimeConnection, CloseTwiceClosesOnceAndReportsTwice) {
    makeReady();
    const std::size_t from = log.size();
    client->close();
    client->close();
    ASSERT_TRUE(server.waitForEnd());
    EXPECT_EQ(server.clientCloseCode(), 1000);
    const std::size_t before = server.received().size();
    // After the end these must go nowhere and report nothing: the server's count stays as it was,
    // and the log holds no more than the two closed events.
    client->sendText("late");
    client->commitAudio();
    client->sendAudio("late");
    const auto events = log.all();
    EXPECT_EQ(std::vector<Event>(events.begin() + static_cast<std::ptrdiff_t>(from), events.end()),
              (std::vector<Event>{Event::closed(std::nullopt), Event::closed(std::nullopt)}));
    EXPECT_EQ(server.received().size(), before);
    EXPECT_EQ(log.count(Kind::error), 0u);
}

TEST_F(RealtimeConnection, PeerCloseEndsTheConversation) {
    // With no reason from the server the message is built from the close code; a reason is passed
    // on as it stands.
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {1011, "", "The session ended (code 1011)."},
        {1000, "Session expired", "Session expired"},
    };
    for (const auto& [code, reason, expected] : cases) {
        makeReady();
        const std::size_t from = log.size();
        server.close(code, reason);
        ASSERT_TRUE(log.waitFor(Kind::closed, from));
        client->sendText("after the end");
        // The connection is gone, yet the owner's close() still gets its own closed event, without
        // a reason.
        client->close();
        const auto events = log.all();
        EXPECT_EQ(std::vector<Event>(events.begin() + static_cast<std::ptrdiff_t>(from), events.end()),
                  (std::vector<Event>{Event::closed(expected), Event::closed(std::nullopt)}));
        client.reset();
    }
    EXPECT_EQ(log.count(Kind::error), 0u);
}

TEST_F(RealtimeConnection, RefusedUpgradeNamesTheStatusAndTheModel) {
    const std::vector<std::pair<int, std::string>> cases = {
        {401, R"({"error": {"message": "Incorrect API key provided.", "code": "invalid_api_key"}})"},
        {403, R"({"error": {"message": "You do not have access to this model."}})"},
    };
    for (const auto& [status, body] : cases) {
        server.refuseUpgrades(status, body);
        const std::size_t from = log.size();
        client = std::make_unique<RealtimeClient>("sk-test", standardConfig(), tools, log.handler(), options());
        client->connect();
        ASSERT_TRUE(log.waitFor(Kind::closed, from));
        // The server's own explanation in the body is not repeated: both statuses give the same
        // words, with only the number changed.
        std::string message = refusal401;
        message.replace(message.find("401"), 3, std::to_string(status));
        const auto events = log.all();
        EXPECT_EQ(std::vector<Event>(events.begin() + static_cast<std::ptrdiff_t>(from), events.end()),
                  (std::vector<Event>{Event::error(message), Event::closed(message)}))
            << describe(events);
        client.reset();
    }
}

TEST_F(RealtimeConnection, EndsWithItsErrorWhenTheServerNeverAnswersOrIsNotThere) {
    server.neverAnswer();
    auto shortWait = options();
    shortWait.timeout = 300ms;
    client = std::make_unique<RealtimeClient>("sk-test", standardConfig(), tools, log.handler(), shortWait);
    client->connect();
    ASSERT_TRUE(log.waitFor(Kind::closed));
    const std::string late = "The model service did not answer in time";
    EXPECT_EQ(log.all(), (std::vector<Event>{Event::error(late), Event::closed(late)}));
    client.reset();

    // A port where nothing listens: the port of a server that has gone.
    std::string goneURL;
    {
        // Leaving the block destroys the server and frees its port, while the URL is kept.
        test::FakeRealtimeServer gone;
        goneURL = gone.baseURL();
    }
    // Declared before the client, so it outlives it: the client's handler writes into this log. A
    // log of its own keeps the first client's events out.
    test::EventLog refused;
    RealtimeClient lonely("sk-test", standardConfig(), tools, refused.handler(), {.baseURL = goneURL, .timeout = 2s});
    lonely.connect();
    ASSERT_TRUE(refused.waitFor(Kind::closed));
    const std::string unreachable = "The model service could not be reached (no connection to " + goneURL + ")";
    EXPECT_EQ(refused.all(), (std::vector<Event>{Event::error(unreachable), Event::closed(unreachable)}));
}

// A voice session whose secure connection cannot be made says why in our words, as a typed
// question does; the socket library's words go to the log only. A certificate that the system
// trusts (here through SSL_CERT_FILE) may still be out of date, made for another host or
// served only over TLS 1.0.
TEST_F(RealtimeConnection, ASecureConnectionThatCannotBeMadeIsToldInOurWords) {
    using Script = test::RawListener::Script;
    test::RawListener resets(Script{.reset = true});
    test::RawListener plain(Script{.answer = test::RawListener::httpAnswer("{}", 400)});
    test::SelfSignedServer selfSigned;
    test::SelfSignedServer expired({.validFrom = -48h, .validUntil = -24h});
    test::SelfSignedServer elsewhere({.host = "elsewhere.test"});
    test::SelfSignedServer old({}, test::SelfSignedServer::Speaks::onlyTLS10);
    const std::string secure = "A secure connection to the model service could not be made: ";
    struct Case {
        const char* name;
        std::string baseURL;
        std::optional<std::filesystem::path> trusted;
        std::string message;
    };
    // The last three certificates are trusted through their file, so the trust check passes and
    // the one fault under test is what gets reported. The self-signed one is left untrusted on
    // purpose.
    const std::vector<Case> cases = {
        {"a reset in the handshake", resets.baseURL("https"), {}, "The connection to the model service was lost"},
        {"a plain HTTP server", plain.baseURL("https"), {}, secure + "the server did not answer in TLS"},
        {"a self-signed certificate", selfSigned.baseURL(), {}, secure + "the server's certificate is not trusted"},
        {"an expired certificate", expired.baseURL(), expired.certificateFile(),
         secure + "the server's certificate has expired"},
        {"a certificate for another host", elsewhere.baseURL(), elsewhere.certificateFile(),
         secure + "the certificate is for another host"},
        {"a server that speaks only TLS 1.0", old.baseURL(), old.certificateFile(),
         secure + "the server and Zelt have no common TLS version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the client exists, so that its handshake finds the trusted certificate. Like
        // the two logs it is declared ahead of the client and so is destroyed after it.
        test::ScopedEnvironment environment;
        if (c.trusted) environment.set("SSL_CERT_FILE", c.trusted->string());
        test::LogCapture library;
        test::EventLog events;
        RealtimeClient lonely("sk-test", standardConfig(), tools, events.handler(), {.baseURL = c.baseURL});
        lonely.connect();
        ASSERT_TRUE(events.waitFor(Kind::closed));
        EXPECT_EQ(events.all(), (std::vector<Event>{Event::error(c.message), Event::closed(c.message)}))
            << describe(events.all());
        ASSERT_EQ(library.lines().size(), 1u);
        EXPECT_THAT(library.lines()[0], StartsWith("Voice session (" + c.baseURL + "): "));
        EXPECT_THAT(library.shownLines(), IsEmpty()) << "the socket library's words are for the log file alone";
    }
}

TEST_F(RealtimeConnection, ServerDroppingMidMessageLosesTheConnection) {
    makeReady();
    const std::size_t from = log.size();
    server.dropMidMessage();
    ASSERT_TRUE(log.waitFor(Kind::closed, from));
    // Raw events are left out, as only the outcome matters here. The last two events must be the
    // error and then the end with the same words.
    const auto events = test::without(log.all(), {Kind::raw});
    const std::vector<Event> last(events.end() - 2, events.end());
    ASSERT_EQ(last[0].kind, Kind::error) << describe(events);
    EXPECT_EQ(*last[0].text, "The connection to the model service was lost");
    EXPECT_EQ(last[1], Event::closed(last[0].text));
    client->close();  // still reports its own end
    EXPECT_EQ(log.all().back(), Event::closed(std::nullopt));
}

// Counts of this process's threads and sockets.
std::pair<std::size_t, std::size_t> threadsAndSockets() {
    // Linux lists each thread of a process as an entry of /proc/self/task and each open descriptor
    // as a link in /proc/self/fd; a socket's link reads like "socket:[1234]".
    std::size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    std::size_t sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor may be closed between the listing and this read; the error then gives an
        // empty path, which is not counted. The listing's own descriptor is a directory and is not
        // counted either.
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:")) ++sockets;
    }
    return {threads, sockets};
}

TEST_F(RealtimeConnection, EndingFromEitherSideLeavesNoThreadOrSocket) {
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"client closes after a tool call",
         [&] {
             exchange({test::responseDone({test::functionCall("search_records", R"({"query": "glucose"})", "c1")})});
             ASSERT_FALSE(server.waitFor("response.create").is_null());
             client->close();
         }},
        {"server closes",
         [&] {
             const std::size_t from = log.size();
             server.close(1000);
             ASSERT_TRUE(log.waitFor(Kind::closed, from));
         }},
        {"server drops",
         [&] {
             const std::size_t from = log.size();
             server.dropMidMessage();
             ASSERT_TRUE(log.waitFor(Kind::closed, from));
         }},
        {"client released while open", [] {}},
    };
    // Taken before the first client. The fake server lives in this process, so its sockets count
    // too, which is why each round waits for the server's end of the connection before it
    // compares.
    const auto before = threadsAndSockets();
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        makeReady();
        end();
        // For the last ending this does all the work: the client is destroyed while its session is
        // open. For the others it releases a client whose session is already over.
        client.reset();
        ASSERT_TRUE(server.waitForEnd());
        EXPECT_EQ(threadsAndSockets(), before);
    }
    // The same for a client released while its handshake is unanswered. The server's connections
    // are counted from the start of the test, so after four endings this is the fifth.
    server.neverAnswer();
    client = std::make_unique<RealtimeClient>("sk-test", standardConfig(), tools, log.handler(), options());
    client->connect();
    ASSERT_TRUE(server.waitForConnections(static_cast<int>(endings.size()) + 1));
    client.reset();
    ASSERT_TRUE(server.waitForEnd());
    EXPECT_EQ(threadsAndSockets(), before);
}

}  // namespace
}  // namespace zelt

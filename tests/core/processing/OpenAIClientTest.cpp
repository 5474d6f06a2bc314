/*
 * Checks the calls of OpenAIClient that return a whole answer: plain posts, structured requests
 * decoded into a record, and the model list, along with the choice of base address. Most tests
 * queue replies on a fake model server, make the call and compare the result or error, the
 * requests received and the waits between attempts. Cases that need a broken or refused connection
 * use a raw listener instead. Waits are recorded, not slept, and an empty list of waits is the
 * proof that a failure was not repeated.
 */
#include "ZeltCore/processing/OpenAIClient.hpp"

#include "ZeltCore/net/NetworkError.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/RawListener.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelt {

// A small record decoded from a structured answer, strictly: both keys must be present.
struct SamplePage {
    std::string language;
    // Empty stands for a JSON null, which is a valid answer; a missing key is an error.
    std::optional<std::string> translationEn;
    bool operator==(const SamplePage&) const = default;
};

// The JSON library finds this function through the namespace of SamplePage, so it has to stay in
// zelt and outside the unnamed namespace below. at() throws an exception that names the missing
// key, and the test of undecodable output looks for that name.
void from_json(const nlohmann::json& json, SamplePage& page) {
    json.at("language").get_to(page.language);
    const auto& translation = json.at("translation_en");
    if (translation.is_null()) page.translationEn.reset();
    else page.translationEn = translation.get<std::string>();
}

namespace {

using json = nlohmann::json;
using test::FakeModelServer;
using test::RawListener;
using Reply = FakeModelServer::Reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Runs `call` and gives the OpenAIError it throws; fails the test when it throws none.
std::optional<OpenAIError> openAIErrorOf(const std::function<void()>& call) {
    // An exception of an unrelated type, such as one from the JSON library, is not caught here and
    // fails the test by itself.
    try {
        call();
    } catch (const OpenAIError& error) {
        return error;
    }
    // ADD_FAILURE records the failure but lets the test run on, so callers assert that the
    // optional is filled before they read it.
    ADD_FAILURE() << "no OpenAIError was thrown";
    return std::nullopt;
}

class OpenAIClientTest : public ::testing::Test {
protected:
    // Clients made here share the fixture's waits through the captured pointer, so they must not
    // be used after the fixture is gone.
    OpenAIClient makeClient(HTTPSession::Timeouts timeouts = {}) {
        return OpenAIClient(server.apiKey(), {.baseURL = server.baseURL(),
                                              .waiter = [this](std::chrono::seconds wait, std::stop_token) {
                                                  waits.push_back(wait);
                                              },
                                              .timeouts = timeouts});
    }

    // Has to be declared before client, whose initialiser calls makeClient and so reads the
    // server's key and address.
    FakeModelServer server;
    std::vector<std::chrono::seconds> waits;
    OpenAIClient client = makeClient();
};

const json request = {{"model", "gpt-5-mini"}, {"input", "hi"}};

TEST_F(OpenAIClientTest, PostSendsTheRequestForm) {
    server.enqueue(Reply::json({{"ok", true}}));
    EXPECT_EQ(client.post("responses", request), (json{{"ok", true}}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The caller names only "responses"; the client puts the version prefix in front.
    EXPECT_EQ(requests[0].path, "/v1/responses");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer " + server.apiKey());
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].body, request.dump());  // compact
    EXPECT_THAT(server.problems(), IsEmpty());
}

// The waits before the five retries of a request that keeps failing.
const std::vector<std::chrono::seconds> allWaits = {2s, 4s, 8s, 16s, 32s};

TEST_F(OpenAIClientTest, RetryPolicy) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        // When it is not 0, the error must carry this status and the body of the last reply.
        int failedStatus;  // 0: the last reply's object is returned
        std::vector<std::chrono::seconds> waits;
    };
    // An exhausted quota ends the call at once even with a status that is otherwise repeated. The
    // word counts as a JSON code and also as plain text in a 500.
    std::vector<Case> cases = {
        {"503 then 200", {Reply::error(503, "busy"), Reply::json({{"ok", 1}})}, 0, {2s}},
        {"six 503", std::vector<Reply>(5, Reply::error(503, "busy")), 503, allWaits},
        {"quota exhausted", {Reply::error(429, R"({"error":{"code":"insufficient_quota"}})")}, 429, {}},
        {"quota on a server error", {Reply::error(500, "insufficient_quota")}, 500, {}},
        {"not implemented", {Reply::error(501, "no")}, 501, {}},
        {"bad request", {Reply::error(400, "no")}, 400, {}},
        {"unauthorised", {Reply::error(401, "no")}, 401, {}},
    };
    // Completes the six replies of the "six 503" case, so the index depends on its place in the
    // table. The different body shows that the error comes from the last attempt and not from the
    // first.
    cases[1].replies.push_back(Reply::error(503, "sixth"));
    // 501 is absent although its neighbours are here: the table above expects it to fail at once.
    for (int status : {408, 409, 429, 500, 502, 503, 504})
        cases.push_back({"retryable status", {Reply::error(status, "again"), Reply::json({{"ok", 1}})}, 0, {2s}});

    for (const auto& c : cases) {
        // The cases added by the loop share one name, so the status of the first reply is needed
        // to tell them apart.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.replies.front().status));
        FakeModelServer fresh;
        std::vector<std::chrono::seconds> seen;
        OpenAIClient retrying(fresh.apiKey(), {.baseURL = fresh.baseURL(),
                                               .waiter = [&](std::chrono::seconds wait, std::stop_token) {
                                                   seen.push_back(wait);
                                               }});
        for (const auto& reply : c.replies) fresh.enqueue(reply);
        if (c.failedStatus == 0) {
            EXPECT_EQ(retrying.post("responses", request), (json{{"ok", 1}}));
        } else {
            auto error = openAIErrorOf([&] { retrying.post("responses", request); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), OpenAIError::Kind::http);
            EXPECT_EQ(error->status(), c.failedStatus);
            EXPECT_EQ(error->payload(), c.replies.back().body);
        }
        EXPECT_EQ(seen, c.waits);
        // Equality means that each queued reply was used and no further attempt was made: six
        // replies go with five waits, a single failing reply with none.
        EXPECT_EQ(fresh.requestCount(), c.replies.size());
    }
}

TEST_F(OpenAIClientTest, AnswersOf200ThatAreNoObject) {
    // Despite its name, the error helper serves here to send an arbitrary body with status 200.
    server.enqueue(Reply::error(200, "[1, 2]"));
    auto error = openAIErrorOf([&] { client.post("responses", request); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OpenAIError::Kind::badResponse);
    EXPECT_STREQ(error->what(), "Unexpected OpenAI response: [1, 2]");

    // Nesting this deep is refused by the reader instead of exhausting the stack later.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // The bodies fail in different ways: some are not JSON at all, two are valid JSON but not an
    // object, and one is empty.
    for (const std::string& body : {std::string("not json"), std::string("\"text\""), std::string("42"), std::string(), deep}) {
        server.enqueue(Reply::error(200, body));
        auto unexpected = openAIErrorOf([&] { client.post("responses", request); });
        ASSERT_TRUE(unexpected);
        EXPECT_EQ(unexpected->kind(), OpenAIError::Kind::badResponse) << body.substr(0, 20);
        // Only the first 200 characters are kept, so the nested body of 200,000 brackets leaves
        // 200 opening ones. Shorter bodies, the empty one included, come back whole.
        EXPECT_EQ(unexpected->payload(), body.substr(0, 200));
    }
    EXPECT_THAT(waits, IsEmpty());
    // One request for the array and five from the loop: a 200 with an unusable body is not
    // repeated.
    EXPECT_EQ(server.requestCount(), 6u);
}

TEST_F(OpenAIClientTest, InvalidUTF8InTheErrorBodyIsReplaced) {
    // The byte 0xFF never occurs in UTF-8, so it is replaced by U+FFFD, which is EF BF BD in
    // UTF-8. The space after the escape matters in both literals: without it the "b" of "byte"
    // would be read as another hex digit.
    server.enqueue(Reply::error(400, "bad \xff byte"));
    auto error = openAIErrorOf([&] { client.post("responses", request); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->payload(), "bad \xef\xbf\xbd byte");
}

TEST_F(OpenAIClientTest, BodyThatIsNoJSONTextIsNeverSent) {
    // Writing the body as JSON text throws on invalid UTF-8, and this happens before a connection
    // is used. The library's exception reaches the caller as it is, not as an OpenAIError.
    EXPECT_THROW(client.post("responses", {{"input", "\xff"}}), nlohmann::json::exception);
    EXPECT_EQ(server.requestCount(), 0u);
}

// --- structured requests ---

const std::vector<OpenAIClient::Part> pageParts = {OpenAIClient::Part::text("Transcribe and translate this page."),
                                                   OpenAIClient::Part::jpeg(std::string("\xff\xd8\xff\xe0", 4))};

TEST_F(OpenAIClientTest, StructuredSendsTheStrictRequestAndDecodes) {
    const json schema = {{"type", "object"}};
    server.enqueue(Reply::structured({{"language", "sk"}, {"translation_en", "Findings"}}, {.input = 1200, .output = 80})
                       .expecting({.model = "gpt-5-mini", .schemaName = "page_transcription", .image = true}));

    const auto answer = client.structured<SamplePage>("gpt-5-mini", "Read it.", pageParts, "page_transcription", schema, "low");
    EXPECT_EQ(answer.value, (SamplePage{"sk", "Findings"}));
    EXPECT_EQ(answer.usage, (TokenUsage{1200, 80}));
    EXPECT_THAT(server.problems(), IsEmpty());

    // Comparing parsed JSON ignores key order and spacing but fails on an extra or missing key.
    // The image shows the encoding: FF D8 FF becomes "/9j/" and the single byte E0 becomes "4A==".
    const json expected = json::parse(R"({
      "model": "gpt-5-mini",
      "instructions": "Read it.",
      "input": [{"role": "user", "content": [
        {"type": "input_text", "text": "Transcribe and translate this page."},
        {"type": "input_image", "image_url": "data:image/jpeg;base64,/9j/4A==", "detail": "high"}]}],
      "text": {"format": {"type": "json_schema", "name": "page_transcription", "schema": {"type": "object"}, "strict": true}},
      "max_output_tokens": 64000,
      "store": false,
      "reasoning": {"effort": "low"}
    })");
    EXPECT_EQ(server.requests().at(0).json, expected);
}

TEST_F(OpenAIClientTest, ImagesAreStandardBase64WithoutLineBreaks) {
    struct Case {
        std::string bytes;
        std::string base64;
    };
    // Lengths of 0, 1, 2 and 3 bytes cover each form of padding. FB FF BF splits into the six-bit
    // values 62, 63, 62, 63 and so needs both "+" and "/", which the URL-safe alphabet would
    // replace by "-" and "_".
    const std::vector<Case> cases = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                     {std::string("\xfb\xff\xbf", 3), "+/+/"}, {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"}};
    for (const auto& c : cases) {
        const std::string url = OpenAIClient::Part::jpeg(c.bytes).json()["image_url"];
        // Cuts the prefix off by its length alone; its exact text is compared in the test of the
        // strict request above.
        const std::string encoded = url.substr(std::string("data:image/jpeg;base64,").size());
        EXPECT_EQ(encoded, c.base64);
    }
}

TEST_F(OpenAIClientTest, ReasoningEffortOnlyForReasoningModels) {
    struct Case {
        std::string model;
        std::optional<std::string> effort;
        bool sent;
    };
    // The choice goes by model name: the gpt-5, gpt-6, o3 and o4 names here get the effort, the
    // gpt-4 names do not, even though "gpt-4o" contains an "o". A reasoning model without an
    // effort gets no "reasoning" key at all, rather than a null.
    const std::vector<Case> cases = {
        {"gpt-6.2-astra", "low", true}, {"gpt-5", "medium", true}, {"gpt-5-mini", "low", true},
        {"o3", "high", true},           {"o4-mini", "low", true},  {"gpt-4o-transcribe", "low", false},
        {"gpt-4.1", "low", false},      {"gpt-5", std::nullopt, false},
    };
    for (const auto& c : cases) {
        server.enqueue(Reply::structured({{"language", "en"}, {"translation_en", nullptr}}));
        client.structured<SamplePage>(c.model, "i", {OpenAIClient::Part::text("t")}, "page_transcription", json::object(), c.effort);
        // Each pass sends one request, so the last one recorded belongs to this case.
        const json body = server.requests().back().json;
        EXPECT_EQ(body.contains("reasoning"), c.sent) << c.model;
        if (c.sent) {
            EXPECT_EQ(body["reasoning"], (json{{"effort", *c.effort}})) << c.model;
        }
    }
}

// status and output are set last and so replace the same keys in extra. No usage is added, which
// the token count below relies on.
json answerWithOutput(json output, json extra = json::object()) {
    extra["status"] = "completed";
    extra["output"] = std::move(output);
    return extra;
}

TEST_F(OpenAIClientTest, OutputTextCollection) {
    // Neither half is valid JSON alone. Joined in order they give
    // {"language":"sk","translation_en":null}, so the decode succeeds only if both are collected,
    // once each and with nothing between them.
    const json text1 = {{"type", "output_text"}, {"text", R"({"language":"sk",)"}};
    const json text2 = {{"type", "output_text"}, {"text", R"("translation_en":null})"}};
    const json reasoning = {{"type", "reasoning"}, {"summary", json::array()}};
    // Everything else must be passed over: the reasoning item, the message without content, the
    // text that is a number, and the item of type "other". That last one repeats the first half,
    // so collecting it would spoil the JSON.
    server.enqueue(Reply::json(answerWithOutput(json::array({
        reasoning,
        {{"type", "message"}},                                               // no content
        {{"type", "message"}, {"content", json::array({text1, {{"type", "output_text"}, {"text", 5}}})}},
        {{"type", "message"}, {"content", json::array({text2})}},
        {{"type", "other"}, {"content", json::array({text1})}},
    }))));
    const auto answer = client.structured<SamplePage>("gpt-5", "i", {}, "page_transcription", json::object(), "low");
    EXPECT_EQ(answer.value, (SamplePage{"sk", std::nullopt}));
    EXPECT_EQ(answer.usage, (TokenUsage{0, 0}));  // no "usage"
}

TEST_F(OpenAIClientTest, StructuredFailures) {
    const json reasoningOnly = json::array({{{"type", "reasoning"}}});
    // The refusal must win over the text beside it; otherwise the lone "{" would be reported as a
    // decoding failure.
    const json messageWith = json::array({{{"type", "message"}, {"content", json::array({
        {{"type", "output_text"}, {"text", "{"}},
        {{"type", "refusal"}, {"refusal", "I can't help with that."}}})}}});
    struct Case {
        const char* name;
        Reply reply;
        OpenAIError::Kind kind;
        std::string description;
    };
    const std::string notDecodable(400, 'z');
    // A missing reason and a null one both read "unknown". In the case of mixed output the number
    // 1 is skipped and the message has no content, so the result is the same "empty output" as for
    // reasoning alone.
    const std::vector<Case> cases = {
        {"incomplete", Reply::incomplete("max_output_tokens"), OpenAIError::Kind::incomplete,
         "OpenAI response incomplete: max_output_tokens"},
        {"incomplete without details", Reply::json({{"status", "incomplete"}}), OpenAIError::Kind::incomplete,
         "OpenAI response incomplete: unknown"},
        {"incomplete with null details", Reply::json({{"status", "incomplete"}, {"incomplete_details", nullptr}}),
         OpenAIError::Kind::incomplete, "OpenAI response incomplete: unknown"},
        {"reasoning only", Reply::json(answerWithOutput(reasoningOnly)), OpenAIError::Kind::badResponse,
         "Unexpected OpenAI response: empty output"},
        {"output not a list of objects", Reply::json(answerWithOutput(json::array({1, {{"type", "message"}}}))),
         OpenAIError::Kind::badResponse, "Unexpected OpenAI response: empty output"},
        {"refusal", Reply::json(answerWithOutput(messageWith)), OpenAIError::Kind::badResponse,
         "Unexpected OpenAI response: refusal: I can't help with that."},
        {"refusal helper", Reply::refusal("No."), OpenAIError::Kind::badResponse,
         "Unexpected OpenAI response: refusal: No."},
    };
    for (const auto& c : cases) {
        server.enqueue(c.reply);
        auto error = openAIErrorOf([&] {
            client.structured<SamplePage>("gpt-5", "i", {}, "page_transcription", json::object(), "low");
        });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->kind(), c.kind) << c.name;
        EXPECT_EQ(error->what(), c.description) << c.name;
    }
}

TEST_F(OpenAIClientTest, OutputThatDoesNotDecode) {
    // Valid JSON that lacks translation_en, made long enough to be cut. It has 31 + 400 + 2 = 433
    // characters, so the excerpt of 300 ends inside the padding, after 269 of its letters.
    const std::string text = R"({"language": "sk", "padding": ")" + std::string(400, 'p') + "\"}";
    server.enqueue(Reply::output(text, {.input = 3, .output = 4}));
    auto error = openAIErrorOf([&] {
        client.structured<SamplePage>("gpt-5", "i", {}, "page_transcription", json::object(), "low");
    });
    ASSERT_TRUE(error);
    const std::string description = error->what();
    EXPECT_TRUE(description.starts_with("Unexpected OpenAI response: decode failed: ")) << description;
    EXPECT_NE(description.find("translation_en"), std::string::npos) << description;  // the decoder's own words
    // The em dash separator, then the first 300 characters of the output (cut again at 500 in all).
    const std::string separator = " \u2014 ";
    // The text holds no dash of its own, so what follows the separator is the excerpt. The
    // comparison also needs the decoder's message to be short enough for all 300 characters to fit
    // under the overall limit.
    const auto at = error->payload().find(separator);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(error->payload().substr(at + separator.size()), text.substr(0, 300));
}

// --- model list ---

TEST_F(OpenAIClientTest, ListModels) {
    // Entries whose id is a number or missing are dropped one by one, and the rest are sorted by
    // byte value, which puts "B" before "a".
    server.setModels({{"object", "list"},
                      {"data", json::array({{{"id", "b"}}, {{"id", 7}}, {{"object", "model"}}, {{"id", "a"}},
                                            {{"id", "gpt-5"}}, {{"id", "B"}}})}});
    EXPECT_THAT(client.listModels(), ElementsAre("B", "a", "b", "gpt-5"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/v1/models");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer " + server.apiKey());
    EXPECT_EQ(requests[0].body, "");
    EXPECT_THAT(server.problems(), IsEmpty());

    // An answer of the wrong shape gives an empty list and no error. The third one shows the
    // difference from a bad id: a single element that is not an object empties the whole list,
    // although a usable "a" follows it.
    for (const json& answer : {json{{"object", "list"}}, json{{"data", "x"}}, json{{"data", json::array({1, {{"id", "a"}}})}},
                               json::array({{{"id", "a"}}})}) {
        server.setModels(answer);
        EXPECT_THAT(client.listModels(), IsEmpty()) << answer.dump();
    }
}

TEST_F(OpenAIClientTest, ListModelsFailuresAreNotRetried) {
    // From a body with error.message, only the message goes into the text, not the JSON around it.
    server.setModels({{"error", {{"message", "Incorrect API key"}}}}, 401);
    auto error = openAIErrorOf([&] { client.listModels(); });
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "OpenAI HTTP 401: Incorrect API key");

    // post would repeat a 503; the model list reports it after one request.
    server.setModels({}, 503);
    error = openAIErrorOf([&] { client.listModels(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 503);
    EXPECT_THAT(waits, IsEmpty());
    EXPECT_EQ(server.requestCount(), 2u);
}

// --- base address ---

TEST(OpenAIClientBaseURLTest, EnvironmentNamesAnotherBase) {
    const char* saved = std::getenv("Zelt_OPENAI_BASE_URL");
    // Copied into a string because the pointer from getenv may become invalid once the variable is
    // changed. The environment belongs to the whole process, so the old value has to be put back
    // for the tests that follow.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

    unsetenv("Zelt_OPENAI_BASE_URL");
    EXPECT_EQ(OpenAIClient::defaultBaseURL(), "https://api.openai.com");
    EXPECT_EQ(OpenAIClient("k").baseURL(), "https://api.openai.com");
    // The slash at the end must be removed, since paths are appended to the base. The final 1
    // tells setenv to overwrite an existing value.
    setenv("Zelt_OPENAI_BASE_URL", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(OpenAIClient("k").baseURL(), "http://127.0.0.1:9");
    // The variable is still set here, so this shows that an address given in the options wins over
    // it.
    EXPECT_EQ(OpenAIClient("k", {.baseURL = "http://127.0.0.1:7"}).baseURL(), "http://127.0.0.1:7");

    if (previous) setenv("Zelt_OPENAI_BASE_URL", previous->c_str(), 1);
    else unsetenv("Zelt_OPENAI_BASE_URL");
}

// --- transport failures ---

TEST_F(OpenAIClientTest, LostConnectionsAreRetried) {
    // The second answer promises 100 bytes but carries 5, so a body cut short counts as a lost
    // connection even after a 200 status. Two waits show that two attempts failed before the full
    // answer came.
    RawListener raw({RawListener::Script{}, {.answer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"cut"},
                     {.answer = RawListener::httpAnswer(R"({"ok":1})")}});
    OpenAIClient rawClient("k", {.baseURL = raw.baseURL(), .waiter = [this](auto wait, auto) { waits.push_back(wait); }});
    EXPECT_EQ(rawClient.post("responses", request), (json{{"ok", 1}}));
    EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{2s, 4s}));
}

TEST_F(OpenAIClientTest, LostConnectionOnTheSixthAttemptIsPassedOn) {
    RawListener raw(RawListener::Script{});
    OpenAIClient rawClient("k", {.baseURL = raw.baseURL(), .waiter = [this](auto wait, auto) { waits.push_back(wait); }});
    try {
        rawClient.post("responses", request);
        ADD_FAILURE() << "no error";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::connectionLost);
    }
    // Five waits mean six attempts, the same limit as for a repeated 503.
    EXPECT_EQ(waits, allWaits);
}

TEST_F(OpenAIClientTest, TimeOutsAreRetried) {
    // With the idle limit at ten minutes, only the total limit of 300 ms can end the stalled
    // request.
    OpenAIClient impatient = makeClient({.idle = 600s, .total = 300ms});
    server.enqueue(Reply::stalled());
    // Every later request is answered. On a busy machine an answer, too, may come after the
    // 300 ms and is then retried the same way.
    server.respondWith([](const FakeModelServer::Request&) { return Reply::json({{"ok", 1}}); });
    EXPECT_EQ(impatient.post("responses", request), (json{{"ok", 1}}));
    ASSERT_FALSE(waits.empty());
    // The number of waits depends on the machine, but they must be the start of the usual series:
    // two waits have to be 2s and 4s, with three requests sent. The range stays inside allWaits
    // because a call that succeeds has waited at most five times.
    EXPECT_EQ(waits, std::vector<std::chrono::seconds>(allWaits.begin(), allWaits.begin() + waits.size()));
    EXPECT_EQ(server.requestCount(), waits.size() + 1);
}

TEST_F(OpenAIClientTest, RefusedConnectionIsNotRetried) {
    std::string unused;
    {
        // The listener lives only in this block. It supplies a local address, and once it is
        // destroyed nothing listens there, so the connection is refused.
        RawListener raw(std::vector<RawListener::Script>{});
        unused = raw.baseURL();
    }
    OpenAIClient refused("k", {.baseURL = unused, .waiter = [this](auto wait, auto) { waits.push_back(wait); }});
    try {
        refused.post("responses", request);
        ADD_FAILURE() << "no error";
    } catch (const NetworkError& error) {
        // This flag separates a refused connection from a lost one, which is repeated.
        EXPECT_FALSE(error.isTransient()) << error.what();
    }
    EXPECT_THAT(waits, IsEmpty());
}

TEST_F(OpenAIClientTest, CopiesShareThePoolAcrossThreads) {
    // Sending the request's text back as the language ties each answer to its question, so an
    // answer handed to the wrong thread would be noticed.
    server.respondWith([](const FakeModelServer::Request& request) {
        return Reply::structured({{"language", request.inputTexts().at(0)}, {"translation_en", nullptr}}, {1, 1});
    });
    std::vector<std::thread> threads;
    std::vector<std::string> languages(8);
    for (std::size_t i = 0; i < languages.size(); ++i) {
        // Each thread owns a copy of the client, and the call has to be const because the lambda
        // is not mutable. The threads need no lock on languages: its size is fixed beforehand and
        // each writes only its own element.
        threads.emplace_back([copy = client, i, &languages] {
            for (int round = 0; round < 3; ++round)
                languages[i] = copy.structured<SamplePage>("gpt-5", "i", {OpenAIClient::Part::text(std::to_string(i))},
                                                           "page_transcription", json::object(), "low")
                                   .value.language;
        });
    }
    // Joining must come before the results are read, and before the vector of threads is
    // destroyed, which would end the program if one were still joinable.
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < languages.size(); ++i) EXPECT_EQ(languages[i], std::to_string(i));
    // Eight threads with three rounds each make 24, so no request was lost or repeated.
    EXPECT_EQ(server.requestCount(), 24u);
}

}  // namespace
}  // namespace zelt

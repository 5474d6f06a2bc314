/*
 * Serves a scripted model API over HTTP on the loopback address, from a listener thread, while the
 * test talks to it as a client. Each incoming request is recorded first, then paired with a reply
 * from the queue or the responder, and its shape is checked against that reply's expectations; a
 * malformed request gets status 400 and its faults are kept for the test to read. Replies can be a
 * plain body, a series of chunks, a stall or a dropped connection. The handlers and the test share
 * one state under one mutex, and stalled answers wait on its condition until they are released.
 */
#include "tests/support/FakeModelServer.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zelt::test {

using json = nlohmann::json;

// Held by pointer, so its address stays put for the handlers that capture a reference to it. The
// mutex guards the fields declared after it; the port is written before the listener thread starts
// and only read from then on.
struct FakeModelServer::State {
    httplib::Server server;
    std::thread listener;
    int port = 0;

    mutable std::mutex mutex;
    // Serves two kinds of waiter, a test counting requests and a handler stalled until release, so
    // it is signalled with notify_all.
    mutable std::condition_variable changed;
    std::deque<Reply> script;
    Responder responder;
    json models = json{{"object", "list"}, {"data", json::array()}};
    int modelsStatus = 200;
    std::vector<Request> requests;
    std::vector<std::string> problems;
    // Goes from false to true once and stays there: a stall reached after the release does not
    // block.
    bool released = false;
    bool callOutputsRequired = false;
    std::optional<std::string> stalledModelsKey;

    // Blocks a stalled answer until it is released or the server ends.
    void waitUntilReleased() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
    }
};

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Header names are lowered so that lookups need one spelling; when a name is repeated, the value
// met last stays. A body that does not parse, an empty one included, becomes JSON null instead of
// throwing, and the shape check then reports it.
FakeModelServer::Request record(const httplib::Request& incoming) {
    FakeModelServer::Request request;
    request.method = incoming.method;
    request.path = incoming.path;
    for (const auto& [name, value] : incoming.headers) request.headers[lower(name)] = value;
    request.body = incoming.body;
    request.json = json::parse(incoming.body, nullptr, false);
    if (request.json.is_discarded()) request.json = nullptr;
    return request;
}

// Gives null for a missing key and also for a holder that is not an object, so callers can probe
// malformed bodies without exceptions. The pointer leads into the holder and lasts no longer than
// it.
const json* at(const json& holder, const char* key) {
    if (!holder.is_object()) return nullptr;
    auto it = holder.find(key);
    return it == holder.end() ? nullptr : &*it;
}

// Every problem with the shape of a request to "/v1/responses".
std::vector<std::string> checkResponsesRequest(const FakeModelServer::Request& request, const std::string& apiKey,
                                               const FakeModelServer::Expectation& expect) {
    std::vector<std::string> problems;
    auto problem = [&](std::string text) { problems.push_back(std::move(text)); };
    if (request.method != "POST") problem("method is " + request.method + ", not POST");
    if (request.header("authorization") != "Bearer " + apiKey) problem("wrong Authorization header");
    if (request.header("content-type") != "application/json") problem("Content-Type is not application/json");
    const json& body = request.json;
    // The remaining checks look inside the body, so they would only repeat this one fault.
    if (!body.is_object()) {
        problem("body is not a JSON object");
        return problems;
    }
    const json* model = at(body, "model");
    if (!model || !model->is_string() || model->get<std::string>().empty()) problem("no model");
    if (!at(body, "input")) problem("no input");

    const json* stream = at(body, "stream");
    // Compared as JSON, so only the boolean true counts; a string "true" is not streaming. A body
    // with "stream" true must come with Accept "text/event-stream", and one without it must not.
    const bool streamed = stream && *stream == true;
    if (streamed != (request.header("accept") == "text/event-stream"))
        problem("\"stream\" and the Accept header disagree");

    const json* text = at(body, "text");
    const json* format = text ? at(*text, "format") : nullptr;
    // These rules bind only requests that ask for a structured format; a plain text request may
    // leave out "store" and "max_output_tokens".
    if (format) {
        if (at(*format, "type") == nullptr || *at(*format, "type") != "json_schema") problem("format type is not json_schema");
        if (at(*format, "strict") == nullptr || *at(*format, "strict") != true) problem("schema is not strict");
        if (at(*format, "schema") == nullptr || !at(*format, "schema")->is_object()) problem("no schema object");
        if (at(body, "store") == nullptr || *at(body, "store") != false) problem("\"store\" is not false");
        if (at(body, "max_output_tokens") == nullptr || *at(body, "max_output_tokens") != 64000)
            problem("\"max_output_tokens\" is not 64000");
    }

    // Expectations left unset are not checked. The image and stream ones have three states: unset,
    // must be there, must not be there.
    if (expect.model && (!model || *model != *expect.model)) problem("model is not " + *expect.model);
    if (expect.schemaName) {
        const json* name = format ? at(*format, "name") : nullptr;
        if (!name || *name != *expect.schemaName) problem("schema name is not " + *expect.schemaName);
    }
    if (expect.image && (request.imageCount() > 0) != *expect.image)
        problem(*expect.image ? "no image part" : "an unexpected image part");
    if (expect.stream && streamed != *expect.stream) problem(*expect.stream ? "not streamed" : "unexpectedly streamed");
    return problems;
}

// The call ids of the input's function calls that have no output among the input items.
std::vector<std::string> unansweredCalls(const FakeModelServer::Request& request) {
    // Gathers both kinds of item first and compares afterwards, so an output counts wherever it
    // stands in the list. With calls a and b and an output for a, the result is b. An input that
    // is plain text instead of an array has no calls.
    std::vector<std::string> calls;
    std::vector<std::string> answered;
    const json* input = at(request.json, "input");
    if (!input || !input->is_array()) return calls;
    for (const json& item : *input) {
        const json* type = at(item, "type");
        const json* id = at(item, "call_id");
        if (!type || !id || !id->is_string()) continue;
        if (*type == "function_call") calls.push_back(id->get<std::string>());
        if (*type == "function_call_output") answered.push_back(id->get<std::string>());
    }
    std::erase_if(calls, [&](const std::string& id) {
        return std::find(answered.begin(), answered.end(), id) != answered.end();
    });
    return calls;
}

// Ends the connection that the server accepted on `serverPort` from `peerPort`, before a byte
// of the answer: the server's library hands its handlers no socket, so it is found among this
// process's sockets. Shut down rather than closed, so the server closes its own descriptor.
// False when it is not found.
bool closeConnection(int serverPort, int peerPort) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int descriptor = -1;
        const std::string name = entry.path().filename().string();
        // Each entry is named after its descriptor number; the ones that are not IPv4 sockets, or
        // have no peer, drop out in the checks below.
        if (std::from_chars(name.data(), name.data() + name.size(), descriptor).ec != std::errc()) continue;
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t size = sizeof local;
        if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
            continue;
        size = sizeof peer;
        if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
        // Both ports must match in this direction. A client in the same process holds the other
        // end of the connection, with the two ports swapped, and so is not taken for the server's
        // socket. The ports arrive in network byte order, hence ntohs.
        if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == peerPort) {
            return ::shutdown(descriptor, SHUT_RDWR) == 0;
        }
    }
    return false;
}

}  // namespace

// An absent header reads as an empty string, the same as a header with no value. The name must be
// given in lower case, since that is how the keys are stored.
std::string FakeModelServer::Request::header(const std::string& lowerCaseName) const {
    auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::string() : it->second;
}

// Looks only at the first input item, and there only at parts of type "input_text" that hold a
// string; texts of later items are not returned. Any other shape gives an empty list.
std::vector<std::string> FakeModelServer::Request::inputTexts() const {
    std::vector<std::string> texts;
    const nlohmann::json* input = at(json, "input");
    if (!input || !input->is_array() || input->empty()) return texts;
    const nlohmann::json* content = at(input->front(), "content");
    if (!content || !content->is_array()) return texts;
    for (const auto& part : *content)
        if (at(part, "type") && *at(part, "type") == "input_text" && at(part, "text") && at(part, "text")->is_string())
            texts.push_back(at(part, "text")->template get<std::string>());
    return texts;
}

// Counts in the first input item only, like inputTexts, so an image in a later item does not
// satisfy an expectation of one.
std::size_t FakeModelServer::Request::imageCount() const {
    const nlohmann::json* input = at(json, "input");
    if (!input || !input->is_array() || input->empty()) return 0;
    const nlohmann::json* content = at(input->front(), "content");
    if (!content || !content->is_array()) return 0;
    return static_cast<std::size_t>(std::count_if(content->begin(), content->end(), [](const nlohmann::json& part) {
        return at(part, "type") && *at(part, "type") == "input_image";
    }));
}

// Works on a copy, so one reply can be the base of several variants and calls can be chained on a
// temporary.
FakeModelServer::Reply FakeModelServer::Reply::expecting(Expectation expectation) const {
    Reply copy = *this;
    copy.expect = std::move(expectation);
    return copy;
}

FakeModelServer::Reply FakeModelServer::Reply::withHeader(std::string name, std::string value) const {
    Reply copy = *this;
    copy.headers[std::move(name)] = std::move(value);
    return copy;
}

FakeModelServer::Reply FakeModelServer::Reply::json(const nlohmann::json& body, int status) {
    Reply reply;
    reply.status = status;
    reply.body = body.dump();
    return reply;
}

FakeModelServer::Reply FakeModelServer::Reply::error(int status, std::string body) {
    Reply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.body = std::move(body);
    return reply;
}

nlohmann::json FakeModelServer::completedResponse(const std::string& text, TokenUsage usage) {
    nlohmann::json content = nlohmann::json::array({{{"type", "output_text"}, {"text", text}}});
    nlohmann::json message = {{"type", "message"}, {"role", "assistant"}, {"content", std::move(content)}};
    return {{"id", "resp_fake"},
            {"object", "response"},
            {"status", "completed"},
            {"output", nlohmann::json::array({std::move(message)})},
            {"usage", {{"input_tokens", usage.input}, {"output_tokens", usage.output}}}};
}

FakeModelServer::Reply FakeModelServer::Reply::output(const std::string& text, TokenUsage usage) {
    return json(completedResponse(text, usage));
}

// The record travels as text inside the output, so a client decodes JSON twice: {"a":1} arrives as
// the string "{\"a\":1}".
FakeModelServer::Reply FakeModelServer::Reply::structured(const nlohmann::json& record, TokenUsage usage) {
    return output(record.dump(), usage);
}

// The status is still "completed"; only the type of the content part tells a refusal from an
// answer.
FakeModelServer::Reply FakeModelServer::Reply::refusal(const std::string& text) {
    nlohmann::json content = nlohmann::json::array({{{"type", "refusal"}, {"refusal", text}}});
    nlohmann::json message = {{"type", "message"}, {"role", "assistant"}, {"content", std::move(content)}};
    return json({{"status", "completed"}, {"output", nlohmann::json::array({std::move(message)})}});
}

FakeModelServer::Reply FakeModelServer::Reply::incomplete(const std::string& reason) {
    return json({{"status", "incomplete"},
                 {"incomplete_details", {{"reason", reason}}},
                 {"output", nlohmann::json::array()}});
}

// Each event becomes one chunk, closed by the blank line that ends a server-sent event:
// {"type":"x"} is sent as "event: x", then "data: {"type":"x"}", then an empty line. An event
// without a string type has only the data line. The dump has no line breaks, so one data line is
// enough.
FakeModelServer::Reply FakeModelServer::Reply::events(const std::vector<nlohmann::json>& events, bool done) {
    Reply reply;
    reply.contentType = "text/event-stream";
    for (const auto& event : events) {
        std::string chunk;
        if (const nlohmann::json* type = at(event, "type"); type && type->is_string())
            chunk += "event: " + type->get<std::string>() + "\n";
        chunk += "data: " + event.dump() + "\n\n";
        reply.chunks.push_back(std::move(chunk));
    }
    if (done) reply.chunks.emplace_back("data: [DONE]\n\n");
    return reply;
}

// The closing event repeats the whole text, so the deltas "Hel" and "lo" are followed by a
// completed response holding "Hello".
FakeModelServer::Reply FakeModelServer::Reply::streamedOutput(const std::vector<std::string>& deltas, TokenUsage usage) {
    std::vector<nlohmann::json> events;
    std::string joined;
    for (const auto& delta : deltas) {
        events.push_back({{"type", "response.output_text.delta"}, {"delta", delta}});
        joined += delta;
    }
    events.push_back({{"type", "response.completed"}, {"response", completedResponse(joined, usage)}});
    return Reply::events(events);
}

// Has no chunks and does not ask for headers first, so the handler itself blocks and the client
// sees no byte until the release.
FakeModelServer::Reply FakeModelServer::Reply::stalled() {
    Reply reply;
    reply.ending = Ending::stall;
    return reply;
}

FakeModelServer::Reply FakeModelServer::Reply::closed() {
    Reply reply;
    reply.ending = Ending::close;
    return reply;
}

// With headers first the reply takes the chunked path although it has no chunks: the client
// receives status and headers, then waits for a body.
FakeModelServer::Reply FakeModelServer::Reply::stalledAfterHeaders() {
    Reply reply;
    reply.headersFirst = true;
    reply.ending = Ending::stall;
    return reply;
}

// Only the text is streamed as deltas; reasoning and calls appear just in the completed response,
// in the order reasoning, message, calls. Without deltas there is no message item, and with an
// empty reasoning string no reasoning item.
FakeModelServer::Reply FakeModelServer::Reply::streamedTurn(const std::vector<std::string>& deltas,
                                                            const std::vector<nlohmann::json>& calls,
                                                            const std::string& reasoning) {
    std::vector<nlohmann::json> events;
    std::string joined;
    for (const auto& delta : deltas) {
        events.push_back({{"type", "response.output_text.delta"}, {"delta", delta}});
        joined += delta;
    }
    nlohmann::json output = nlohmann::json::array();
    if (!reasoning.empty())
        output.push_back({{"type", "reasoning"}, {"id", "rs_fake"}, {"summary", nlohmann::json::array()},
                          {"encrypted_content", reasoning}});
    if (!deltas.empty()) output.push_back(completedResponse(joined)["output"][0]);
    for (const auto& call : calls) output.push_back(call);
    nlohmann::json response = completedResponse(joined);
    response["output"] = std::move(output);
    events.push_back({{"type", "response.completed"}, {"response", std::move(response)}});
    return Reply::events(events);
}

// The arguments are sent as JSON text, not as an object. A call id "call_1" gives the item the id
// "fc_call_1", so the two ids differ and a client that mixes them up is noticed.
nlohmann::json FakeModelServer::functionCall(const std::string& name, const nlohmann::json& arguments,
                                             const std::string& callID) {
    return {{"type", "function_call"}, {"id", "fc_" + callID}, {"call_id", callID}, {"name", name},
            {"arguments", arguments.dump()}, {"status", "completed"}};
}

// The handlers capture this object as well as the state, so it must stay at its address while the
// server runs. They are registered before the listener thread starts.
FakeModelServer::FakeModelServer(std::string apiKey) : apiKey_(std::move(apiKey)), state_(std::make_unique<State>()) {
    State& state = *state_;
    // One request per connection, so that stopping never waits for an idle keep-alive connection.
    state.server.set_keep_alive_max_count(1);

    state.server.Get("/v1/models", [&state, this](const httplib::Request& incoming, httplib::Response& response) {
        Request request = record(incoming);
        std::unique_lock lock(state.mutex);
        const std::string authorization = request.header("authorization");
        // Tested before the key check, so a stalled key other than the expected one is not noted
        // as a problem. The request is recorded and announced before the wait, which lets a test
        // see that the call is hanging. Waiting gives up the mutex, so other handlers go on.
        if (state.stalledModelsKey && authorization == "Bearer " + *state.stalledModelsKey) {
            state.requests.push_back(std::move(request));
            state.changed.notify_all();
            state.changed.wait(lock, [&] { return state.released; });
            response.status = 401;
            response.set_content(R"({"error":{"message":"late answer"}})", "application/json");
            return;
        }
        // A wrong key is only noted here; the answer is still the configured list and status.
        if (authorization != "Bearer " + apiKey_) state.problems.emplace_back("wrong Authorization header");
        state.requests.push_back(std::move(request));
        state.changed.notify_all();
        response.status = state.modelsStatus;
        response.set_content(state.models.dump(), "application/json");
    });

    state.server.Post("/v1/responses", [&state, this](const httplib::Request& incoming, httplib::Response& response) {
        Request request = record(incoming);
        Reply reply;
        {
            std::unique_lock lock(state.mutex);
            state.requests.push_back(request);
            state.changed.notify_all();
            // Queued replies go first, in order; the responder is asked once the queue is empty,
            // and with neither the client gets a 500.
            if (!state.script.empty()) {
                reply = std::move(state.script.front());
                state.script.pop_front();
            } else if (state.responder) {
                // Copied and then called without the mutex, so the responder may itself use this
                // server's methods, which lock it, and a slow one does not hold up other requests.
                Responder responder = state.responder;
                lock.unlock();
                reply = responder(request);
            } else {
                reply = Reply::error(500, "the fake model server has no reply left");
            }
        }
        // Runs after the reply is chosen because the expectations travel with it. A request that
        // fails the check has therefore used up its queued reply.
        std::vector<std::string> problems = checkResponsesRequest(request, apiKey_, reply.expect);
        bool outputsRequired = false;
        {
            std::lock_guard lock(state.mutex);
            outputsRequired = state.callOutputsRequired;
        }
        if (outputsRequired)
            for (const std::string& call : unansweredCalls(request))
                problems.push_back("No tool output found for function call " + call + ".");
        if (!problems.empty()) {
            std::string joined;
            for (const auto& problem : problems) joined += (joined.empty() ? "" : "; ") + problem;
            {
                std::lock_guard lock(state.mutex);
                state.problems.insert(state.problems.end(), problems.begin(), problems.end());
            }
            response.status = 400;
            response.set_content(nlohmann::json{{"error", {{"message", joined}}}}.dump(), "application/json");
            return;
        }

        if (reply.ending == Reply::Ending::close) {
            if (closeConnection(state.port, incoming.remote_port)) return;  // the answer written then goes nowhere
            std::lock_guard lock(state.mutex);
            state.problems.emplace_back("the connection to close was not found");
            response.status = 400;
            return;
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) response.set_header(name, value);
        // A reply with neither chunks nor headers first is sent whole, or stalls before anything
        // is written.
        if (reply.chunks.empty() && !reply.headersFirst) {
            if (reply.ending == Reply::Ending::stall) {
                state.waitUntilReleased();
                response.status = 500;
                response.set_content("released", "text/plain");
                return;
            }
            response.set_content(reply.body, reply.contentType);
            return;
        }
        // The provider is called after this handler has returned, so the chunks live in shared
        // ownership instead of in the local reply. Each call sends one chunk and moves on; the
        // call after the last one decides how the answer ends.
        auto chunks = std::make_shared<std::vector<std::string>>(std::move(reply.chunks));
        const Reply::Ending ending = reply.ending;
        response.set_chunked_content_provider(
            reply.contentType, [&state, chunks, ending, next = std::size_t(0)](std::size_t, httplib::DataSink& sink) mutable {
                if (next < chunks->size()) {
                    const std::string& chunk = (*chunks)[next++];
                    return sink.write(chunk.data(), chunk.size());
                }
                if (ending == Reply::Ending::stall) state.waitUntilReleased();
                if (ending != Reply::Ending::complete) return false;  // breaks the connection mid-answer
                sink.done();
                return true;
            });
    });

    // Binding comes before the thread starts, so the port is known to the base URL and to the
    // handlers from the first request on.
    state.port = state.server.bind_to_any_port("127.0.0.1");
    if (state.port <= 0) throw std::runtime_error("the fake model server could not bind to 127.0.0.1");
    state.listener = std::thread([&state] { state.server.listen_after_bind(); });
    // stop() is ignored by a server that is not running yet, so wait for it to run.
    while (!state.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The release must come first: a handler still waiting on a stall would not finish, and stopping
// and joining the listener would hang on it.
FakeModelServer::~FakeModelServer() {
    releaseStalled();
    state_->server.stop();
    if (state_->listener.joinable()) state_->listener.join();
}

std::string FakeModelServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(state_->port);
}

void FakeModelServer::enqueue(Reply reply) {
    std::lock_guard lock(state_->mutex);
    state_->script.push_back(std::move(reply));
}

void FakeModelServer::respondWith(Responder responder) {
    std::lock_guard lock(state_->mutex);
    state_->responder = std::move(responder);
}

// Both change under one lock, so a request never sees the new list with the old status.
void FakeModelServer::setModels(nlohmann::json answer, int status) {
    std::lock_guard lock(state_->mutex);
    state_->models = std::move(answer);
    state_->modelsStatus = status;
}

// Returns a copy, which the test can read while further requests come in.
std::vector<FakeModelServer::Request> FakeModelServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::size_t FakeModelServer::requestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

std::vector<std::string> FakeModelServer::problems() const {
    std::lock_guard lock(state_->mutex);
    return state_->problems;
}

// Counts from the server's start, not from this call: after two requests, waiting for 2 returns at
// once and waiting for 3 needs one more. False means the timeout passed first.
bool FakeModelServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->requests.size() >= count; });
}

void FakeModelServer::requireCallOutputs(bool required) {
    std::lock_guard lock(state_->mutex);
    state_->callOutputsRequired = required;
}

// Holds one key at a time; a second call replaces the first.
void FakeModelServer::stallModelsFor(std::string key) {
    std::lock_guard lock(state_->mutex);
    state_->stalledModelsKey = std::move(key);
}

// Frees the stalls waiting now and disarms later ones, as nothing sets the flag back.
void FakeModelServer::releaseStalled() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
}

}  // namespace zelt::test

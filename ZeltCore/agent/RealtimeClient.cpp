/*
 * Runs the connection side of a spoken session: it opens the websocket, sends JSON events and
 * turns the end of the connection into events for the handler. Outgoing messages pass through one
 * send function, which drops them once the session is closed or while there is no socket. The
 * closed_ flag, guarded by the mutex, decides which of several endings is reported, whether a
 * local failure or the peer's close. Instructions go out when the server announces the session,
 * and audio is held back until the server confirms them.
 */
#include "ZeltCore/agent/RealtimeClient.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/BriefingFailed.hpp"
#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/net/NetworkError.hpp"
#include "ZeltCore/net/WebSocket.hpp"
#include "ZeltCore/processing/OpenAIClient.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/SerialWorker.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

using json = nlohmann::json;

json typeOnly(const char* type) { return {{"type", type}}; }

void noteLibraryText(const NetworkError& error, const std::string& baseURL) {
    if (!error.libraryText().empty()) log::writeLibraryText("Voice session (" + baseURL + "): " + error.libraryText());
}

}  // namespace

RealtimeClient::RealtimeClient(std::string apiKey, Config config, std::shared_ptr<ChatTools> tools,
                               EventHandler onEvent, Options options)
    : apiKey_(std::move(apiKey)),
      config_(std::move(config)),
      tools_(std::move(tools)),
      onEvent_(std::move(onEvent)),
      options_(std::move(options)),
      toolWorker_(std::make_unique<SerialWorker>()) {}

// Sets closed_ first, so that a tool run still in progress can no longer send. The socket is moved
// out under the lock but destroyed outside it, because its callbacks take the same mutex and
// joining its thread with the lock held could wait forever.
RealtimeClient::~RealtimeClient() {
    std::unique_ptr<WebSocket> socket;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        socket = std::move(socket_);
    }
    // The socket's thread goes first, so that no server event starts another tool run.
    socket.reset();
    toolWorker_.reset();
}

void RealtimeClient::connect() {
    // Text frames are passed on as they are; binary frames are first made valid UTF-8, since both
    // go to the same JSON parser.
    WebSocketHandlers handlers{
        .opened = [this] { opened(); },
        .message = [this](std::string data, bool text) { handle(text ? data : text::toValidUTF8(data)); },
        .peerClosed = [this](int code, std::string reason) { peerClosed(code, reason); },
        .failed = [this](const NetworkError& error, std::optional<int> status) { failed(error, status); },
    };
    std::unique_ptr<WebSocket> socket;
    try {
        socket = std::make_unique<WebSocket>(
            url(baseURL(), config_.model),
            std::vector<WebSocket::Header>{{"Authorization", "Bearer " + apiKey_}}, std::move(handlers),
            WebSocketOptions{.handshakeTimeout = options_.timeout, .maximumMessageSize = maximumMessageSize});
    } catch (const std::invalid_argument& error) {
        // An unusable address throws before any socket is stored, so the caller's own thread
        // reports the error and the close.
        return fail(error.what());
    }
    std::lock_guard lock(mutex_);
    // A close that came before this point wins: the new socket is dropped without being started.
    // Storing and starting under one lock means a concurrent close finds either no socket or a
    // started one.
    if (socket_ || closed_) return;
    socket_ = std::move(socket);
    socket_->start();
}

void RealtimeClient::sendAudio(std::string_view pcm) {
    if (pcm.empty()) return;
    {
        std::lock_guard lock(mutex_);
        if (!ready_ || closed_) return;
    }
    send({{"type", "input_audio_buffer.append"}, {"audio", base64Encode(pcm)}});
}

void RealtimeClient::commitAudio() {
    // The order matters: the buffered audio has to become a user message before a response to it
    // is requested.
    send(typeOnly("input_audio_buffer.commit"));
    send(typeOnly("response.create"));
}

void RealtimeClient::clearAudio() { send(typeOnly("input_audio_buffer.clear")); }

void RealtimeClient::sendText(const std::string& text) {
    send(messageCreate(true, text));
    send(typeOnly("response.create"));
}

void RealtimeClient::seed(const History& history) {
    for (const json& message : historyMessages(history)) send(message);
}

void RealtimeClient::cancelResponse() {
    {
        std::lock_guard lock(mutex_);
        // The response may still finish between this check and the send; serverError ignores the
        // server's complaint about that case.
        if (!responseActive_) return;
    }
    send(typeOnly("response.cancel"));
}

void RealtimeClient::close() {
    {
        std::lock_guard lock(mutex_);
        // Closes the socket at most once, with 1000, the websocket code for a normal end.
        if (!closed_) {
            closed_ = true;
            if (socket_) socket_->close(1000);
        }
    }
    report(Event::closed(std::nullopt));
}

void RealtimeClient::send(const json& message) {
    std::string text;
    try {
        // Done before taking the lock, so that encoding a large audio message does not hold up
        // other threads.
        text = message.dump();
    } catch (const json::exception&) {
        return;  // text that is not UTF-8
    }
    // Held during the socket's send call, so the socket cannot be moved away by the destructor in
    // the meantime.
    std::lock_guard lock(mutex_);
    if (closed_ || !socket_) return;
    socket_->send(std::move(text), [this](const NetworkError& error) {
        noteLibraryText(error, baseURL());
        fail("Could not send to OpenAI: the connection to the model service broke off");
    });
}

void RealtimeClient::fail(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        // The first ending wins. A broken connection may fail several sends and also the socket,
        // but only one error and one closing message are reported.
        if (closed_) return;
        closed_ = true;
        // Only hands the close to the socket's thread; nothing waits here.
        if (socket_) socket_->close(1001);
    }
    report(Event::error(message));
    report(Event::closed(message));
}

void RealtimeClient::report(const Event& event) const {
    if (onEvent_) onEvent_(event);
}

void RealtimeClient::configureSession() {
    std::string instructions;
    try {
        instructions = tools_->buildInstructions(true, options_.clock);
    } catch (const BriefingFailed& failed) {
        // A session the model is not told about the records by is no session: it ends in words
        // before the model hears anything, and the owner hears the read that failed.
        log::writeLibraryText("Voice session: " + failed.failure());
        report(Event::readFailed(failed.failure()));
        fail(failed.what());
        return;
    }
    // The server answers this with "session.updated", which sets ready_ and lets audio through.
    send({{"type", "session.update"}, {"session", sessionObject(config_, instructions)}});
}

void RealtimeClient::opened() {
    open_ = true;
    report(Event::of(Event::Kind::connected));
}

void RealtimeClient::peerClosed(int code, const std::string& reason) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
    }
    // The peer's reason is shown only when it is valid UTF-8 and not empty. Code 1008 without a
    // reason gives "The session ended (code 1008)."
    const std::string text = text::isValidUTF8(reason) ? reason : std::string();
    report(Event::closed(text.empty() ? "The session ended (code " + std::to_string(code) + ")." : text));
}

std::string RealtimeClient::baseURL() const {
    return options_.baseURL.empty() ? OpenAIClient::defaultBaseURL() : options_.baseURL;
}

void RealtimeClient::failed(const NetworkError& error, std::optional<int> status) {
    // The socket library's words go to the log; the conversation tells the failure in ours.
    const std::string base = baseURL();
    noteLibraryText(error, base);
    std::string message = OpenAIClient::inWords(error, base);
    // Tested before the status, which matters only while the upgrade is pending. A 401 during the
    // upgrade yields the hint about key and model; without a status the wording from inWords
    // stays.
    if (open_) {
        // Whatever broke an open conversation, it is over: the connection is gone.
        message = "The connection to the model service was lost";
    } else if (status) {
        message = "OpenAI refused the voice session (HTTP " + std::to_string(*status) +
                  "). Check the API key and that the model \u201C" + config_.model + "\u201D is available to it.";
    }
    fail(message);
}

}  // namespace zelt

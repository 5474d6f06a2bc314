#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/agent/RealtimeConfig.hpp"
#include "ZeltCore/agent/RealtimeEvent.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt {

class ChatTools;
class SerialWorker;
class NetworkError;
class WebSocket;

struct RealtimeClientOptions {
    // Scheme and host of the service; empty means OpenAIClient::defaultBaseURL(). "https"
    // becomes "wss" and "http" becomes "ws".
    std::string baseURL;
    // Bounds the connection and the upgrade, and later the closing handshake.
    std::chrono::milliseconds timeout{30'000};
    // "Today" of the instruction text.
    Clock clock = systemClock();
};

// One spoken conversation with the model over a single websocket carrying JSON events both
// ways: microphone audio goes up, the assistant's voice, transcripts and tool calls come down.
// It never touches the screen, the audio devices or the conversation store.
//
// Threads: every public member may be called from any thread. One mutex guards the socket and
// the three flags (responseActive, closed, ready); no event is reported and nothing waits while
// it is held. Events are reported on the socket's thread (connection, server events in server
// order, send failures), on the tool thread (tool steps) and on the caller's thread (the
// `closed` of `close`), so the handler must be callable from any thread and must not block.
// The tool thread and the socket's thread end with the client: the destructor stops and joins
// them, so it must not run inside the event handler. `tools` is shared with the tool thread,
// which is safe because every ChatTools member may be called from any thread.
class RealtimeClient final {
public:
    using Config = RealtimeConfig;
    using Event = RealtimeEvent;
    using Options = RealtimeClientOptions;
    using EventHandler = std::function<void(const Event&)>;
    using History = std::vector<std::pair<std::string, std::string>>;  // (role, text), oldest first

    // Raw signed 16-bit little-endian mono PCM in both directions, at this rate.
    static constexpr double sampleRate = 24000;
    static constexpr std::size_t maximumMessageSize = 16 * 1024 * 1024;
    static constexpr std::size_t historyItems = 12;
    static constexpr std::size_t historyCharacters = 4000;
    static constexpr std::size_t toolOutputCharacters = 20000;
    static constexpr const char* failedTranscription = "(couldn't transcribe that)";

    // Sends nothing yet.
    RealtimeClient(std::string apiKey, Config config, std::shared_ptr<ChatTools> tools, EventHandler onEvent,
                   Options options = {});
    ~RealtimeClient();
    RealtimeClient(const RealtimeClient&) = delete;
    RealtimeClient& operator=(const RealtimeClient&) = delete;

    // Opens the socket and starts reading. Called once.
    void connect();
    // One "input_audio_buffer.append" per non-empty buffer, only once the session is ready and
    // while it is open; otherwise the audio is dropped.
    void sendAudio(std::string_view pcm);
    // The end of a push-to-talk turn: commit, then ask for a response.
    void commitAudio();
    // The start of a push-to-talk turn: drop what the server buffered.
    void clearAudio();
    // One user message, then a response; the text is sent as it is.
    void sendText(const std::string& text);
    // Replays the last earlier turns as conversation items, without asking for a response.
    void seed(const History& history);
    // Asks the server to stop the response being produced, when there is one.
    void cancelResponse();
    // Ends the conversation; reports `closed` without text on every call.
    void close();

    // The websocket URL of a session with `model` on the service at `baseURL`.
    static std::string url(const std::string& baseURL, const std::string& model);
    // The "session" object of "session.update".
    static nlohmann::json sessionObject(const Config& config, const std::string& instructions);
    // The "conversation.item.create" messages that replay `history`.
    static std::vector<nlohmann::json> historyMessages(const History& history);

private:
    // A "conversation.item.create" with one message of the user or the assistant.
    static nlohmann::json messageCreate(bool user, const std::string& text);
    void send(const nlohmann::json& message);
    void fail(const std::string& message);
    void report(const Event& event) const;
    void configureSession();
    // The socket's callbacks.
    void opened();
    void peerClosed(int code, const std::string& reason);
    void failed(const NetworkError& error, std::optional<int> status);
    // The service's base URL, as the socket's address was made from it.
    std::string baseURL() const;
    // The server's events.
    void handle(const std::string& text);
    void responseDone(const nlohmann::json& event);
    void serverError(const nlohmann::json& event, const std::string& text);
    void runTools(std::vector<nlohmann::json> calls);

    const std::string apiKey_;
    const Config config_;
    const std::shared_ptr<ChatTools> tools_;
    const EventHandler onEvent_;
    const Options options_;

    mutable std::mutex mutex_;
    std::unique_ptr<WebSocket> socket_;
    bool responseActive_ = false;
    bool closed_ = false;
    bool ready_ = false;
    // Only on the socket's thread: whether the upgrade succeeded.
    bool open_ = false;

    std::unique_ptr<SerialWorker> toolWorker_;
};

}  // namespace zelt

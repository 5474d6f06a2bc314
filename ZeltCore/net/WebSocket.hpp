#pragma once

#include "ZeltCore/net/NetworkError.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelt {

struct WebSocketOptions {
    // Bounds the name lookup, the connection, TLS and the upgrade together, and later the
    // closing handshake.
    std::chrono::milliseconds handshakeTimeout{30'000};
    // The largest message accepted from the peer.
    std::size_t maximumMessageSize = 16 * 1024 * 1024;
};

// What the socket reports. Every handler runs on the socket's own thread, one at a time, and
// the next message is read only after `message` has returned.
struct WebSocketHandlers {
    std::function<void()> opened;
    // One whole message; `text` tells a text message from a binary one.
    std::function<void(std::string data, bool text)> message;
    // The peer closed with a close frame.
    std::function<void(int code, std::string reason)> peerClosed;
    // The connection failed or broke, in our words (the library's kept as its libraryText).
    // `status` is the HTTP status when the server answered the upgrade with another status than
    // 101.
    std::function<void(const NetworkError& error, std::optional<int> status)> failed;
};

// One client websocket ("ws://" or "wss://") on a thread of its own. For "wss" the peer's
// certificate is checked against the system's trust store and the host name.
//
// Threads: `send` and `close` may be called from any thread; they hand their work to the
// socket's thread. The handlers run on that thread. The destructor ends the connection at once
// and joins the thread; it must not run inside a handler.
class WebSocket final {
public:
    using Header = std::pair<std::string, std::string>;
    using SendFailure = std::function<void(const NetworkError& error)>;

    // Throws std::invalid_argument when the URL is not a "ws" or "wss" URL with a host.
    WebSocket(const std::string& url, std::vector<Header> headers, WebSocketHandlers handlers,
              WebSocketOptions options = {});
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Connects, upgrades and starts reading. Called once.
    void start();
    // Sends one text frame; `failed` is called on the socket's thread when it cannot be sent.
    // Messages go out in the order of the calls. Dropped after the connection has ended.
    void send(std::string text, SendFailure failed = {});
    // Ends the connection: the closing handshake with `code` when open, else the attempt is
    // abandoned. Nothing is reported for what this ends.
    void close(int code);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace zelt

#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Patience.hpp"

namespace zelt::test {

// A stand-in for the realtime voice service: a plain websocket server on 127.0.0.1 at a free
// port, one connection at a time. The test scripts what it sends and reads what it received.
//
//   FakeRealtimeServer server;
//   RealtimeClient client(key, config, tools, onEvent, {.baseURL = server.baseURL()});
//   client.connect();
//   server.send({{"type", "session.created"}});
//   const nlohmann::json update = server.waitFor("session.update");
//
// Threads: the server runs on a thread of its own; every member may be called from the test's
// thread. The waits give up after `wait` (the tests' patience unless set) and report that
// through their result.
class FakeRealtimeServer final {
public:
    struct Message {
        std::string data;
        bool text = true;
        bool operator==(const Message&) const = default;
    };

    FakeRealtimeServer();
    ~FakeRealtimeServer();
    FakeRealtimeServer(const FakeRealtimeServer&) = delete;
    FakeRealtimeServer& operator=(const FakeRealtimeServer&) = delete;

    // "http://127.0.0.1:<port>", as "Zelt_OPENAI_BASE_URL" would name it.
    std::string baseURL() const;

    // How the upgrades from now on are answered: accepted (the default), refused with an HTTP
    // status and a body, or never answered at all.
    void acceptUpgrades();
    void refuseUpgrades(int status, std::string body);
    void neverAnswer();

    // The target and the header fields (names in lower case) of the last upgrade request.
    std::string target() const;
    std::map<std::string, std::string> headers() const;
    int connections() const;
    // Waits until `count` connections have been accepted in all.
    bool waitForConnections(int count);

    // Sends one message to the connected client.
    void send(const nlohmann::json& event);
    void sendText(std::string text);
    void sendBinary(std::string bytes);
    // Ends the connection with a close frame.
    void close(int code, std::string reason = {});
    // Sends the first bytes of a message and then drops the connection.
    void dropMidMessage();

    // Every message received on the current connection, in order.
    std::vector<Message> received() const;
    // The received text messages of the given "type", parsed.
    std::vector<nlohmann::json> receivedOfType(const std::string& type) const;
    // Waits for the `count`th message of `type` and gives it; null after the wait ran out.
    nlohmann::json waitFor(const std::string& type, std::size_t count = 1);
    // Waits until `count` messages have arrived in all.
    bool waitForMessages(std::size_t count);
    // Waits until the current connection has ended; gives the client's close code when it
    // sent a close frame.
    bool waitForEnd();
    std::optional<int> clientCloseCode() const;

    std::chrono::milliseconds wait{patience};

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace zelt::test

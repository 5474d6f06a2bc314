#pragma once

// A realtime client against the fake realtime server, with real tools on a small library, and
// a log of what the client reported.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/agent/RealtimeClient.hpp"
#include "tests/core/agent/AgentLibrary.hpp"
#include "tests/support/FakeRealtimeServer.hpp"

namespace zelt {

// Readable events in the failure messages of the tests.
void PrintTo(const RealtimeEvent& event, std::ostream* out);

}  // namespace zelt

namespace zelt::test {

using Event = RealtimeClient::Event;
using Kind = RealtimeEvent::Kind;

// The client's events, collected from any thread.
class EventLog final {
public:
    RealtimeClient::EventHandler handler();
    std::vector<Event> all() const;
    std::size_t size() const;
    // Waits until some event from position `from` on satisfies `test`; false when it never does.
    bool waitFor(const std::function<bool(const Event&)>& test, std::size_t from = 0);
    bool waitFor(Kind kind, std::size_t from = 0);
    std::size_t count(Kind kind) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// The events with these kinds left out.
std::vector<Event> without(const std::vector<Event>& events, std::initializer_list<Kind> kinds);
std::string describe(const std::vector<Event>& events);

// A "function_call" output item, and a "response.done" whose output holds `items`.
nlohmann::json functionCall(const std::string& name, const std::string& arguments, const std::string& callID);
nlohmann::json responseDone(const std::vector<nlohmann::json>& items);

class RealtimeFixture : public ::testing::Test {
protected:
    void SetUp() override;

    static RealtimeClient::Config standardConfig();
    RealtimeClient::Options options() const;
    void connect(RealtimeClient::Config config = standardConfig());
    // Connected, configured and accepted by the server.
    void makeReady(RealtimeClient::Config config = standardConfig());
    // Sends the events and gives what the client reported for them (their raw events too),
    // after it has handled all of them.
    std::vector<Event> exchange(const std::vector<nlohmann::json>& events);
    // The same for what `sendWork` makes the server send.
    std::vector<Event> reportedFor(const std::function<void()>& sendWork);

    AgentLibrary library;
    FakeRealtimeServer server;
    std::shared_ptr<ChatTools> tools;
    EventLog log;
    std::unique_ptr<RealtimeClient> client;
};

}  // namespace zelt::test

/*
 * Connects a real client to the fake server and turns its asynchronous reports into lists a test
 * can compare. The client's handler appends to a log guarded by a mutex, and waiting tests are
 * woken on each append. Tests note the log's size before they act and look only from that position
 * on, so earlier events can't satisfy a later wait. A marker message sent after the work shows
 * when the client has handled it.
 */
#include "tests/core/agent/RealtimeFixture.hpp"

#include "tests/support/Patience.hpp"
#include "tests/support/RecordFixture.hpp"

namespace zelt {

// Stands in the namespace of RealtimeEvent because googletest finds it by argument-dependent
// lookup.
void PrintTo(const RealtimeEvent& event, std::ostream* out) { *out << test::describe({event}); }

}  // namespace zelt

namespace zelt::test {

namespace {

// A type the client has no meaning for, so it comes back as a raw event only. Tests must not send
// it themselves, or their list would end early.
const char* const markType = "test.mark";

}  // namespace

// The handler keeps a pointer to this log, which must outlive the client. The fixture declares the
// log before the client, so the client is destroyed first.
RealtimeClient::EventHandler EventLog::handler() {
    return [this](const Event& event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        // Called after the lock is released, so a woken waiter can take the mutex at once.
        changed_.notify_all();
    };
}

// Returns a copy, which stays stable while more events arrive.
std::vector<Event> EventLog::all() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t EventLog::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

bool EventLog::waitFor(const std::function<bool(const Event&)>& test, std::size_t from) {
    std::unique_lock lock(mutex_);
    // Events already logged count too, so one that arrives before the wait begins isn't missed.
    // `test` runs with the mutex held and must not call back into the log.
    return changed_.wait_for(lock, patience, [&] {
        for (std::size_t i = from; i < events_.size(); ++i) {
            if (test(events_[i])) return true;
        }
        return false;
    });
}

bool EventLog::waitFor(Kind kind, std::size_t from) {
    return waitFor([kind](const Event& event) { return event.kind == kind; }, from);
}

std::size_t EventLog::count(Kind kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(events_.begin(), events_.end(), [kind](const Event& event) { return event.kind == kind; }));
}

std::vector<Event> without(const std::vector<Event>& events, std::initializer_list<Kind> kinds) {
    std::vector<Event> kept;
    for (const Event& event : events) {
        if (std::find(kinds.begin(), kinds.end(), event.kind) == kinds.end()) kept.push_back(event);
    }
    return kept;
}

std::string describe(const std::vector<Event>& events) {
    std::string text;
    for (const Event& event : events) {
        text += name(event.kind);
        if (!event.id.empty()) text += " id=" + event.id;
        if (event.text) text += " \"" + *event.text + "\"";
        if (!event.bytes.empty()) text += " " + std::to_string(event.bytes.size()) + " bytes";
        if (event.step) text += " " + event.step->tool + ": " + event.step->summary;
        for (const auto& [key, value] : event.usage) text += " " + key + "=" + std::to_string(value);
        text += "\n";
    }
    return text;
}

nlohmann::json functionCall(const std::string& name, const std::string& arguments, const std::string& callID) {
    return {{"type", "function_call"}, {"name", name}, {"arguments", arguments}, {"call_id", callID}};
}

nlohmann::json responseDone(const std::vector<nlohmann::json>& items) {
    nlohmann::json response = {{"status", "completed"}, {"output", items}};
    return {{"type", "response.done"}, {"response", std::move(response)}};
}

void RealtimeFixture::SetUp() {
    library.add({.id = "aaaa000000000001", .path = "labs.pdf", .title = "Blood test", .date = "2024-03-01",
                 .pages = {makePage(1, "en", "Fasting glucose 5.4 mmol/L")}});
    tools = std::make_shared<ChatTools>(library.library());
}

RealtimeClient::Config RealtimeFixture::standardConfig() {
    return {.model = "gpt-realtime-2.1", .voice = "marin", .transcriptionModel = "gpt-4o-mini-transcribe"};
}

RealtimeClient::Options RealtimeFixture::options() const {
    // The clock stands still at 10:00 UTC on 9 June 2025, so results don't depend on the day of
    // the run.
    return {.baseURL = server.baseURL(),
            .timeout = std::chrono::milliseconds(5000),
            .clock = [] { return std::chrono::sys_days{std::chrono::year{2025} / 6 / 9} + std::chrono::hours{10}; }};
}

void RealtimeFixture::connect(RealtimeClient::Config config) {
    const std::size_t from = log.size();
    client = std::make_unique<RealtimeClient>("sk-test", std::move(config), tools, log.handler(), options());
    client->connect();
    ASSERT_TRUE(log.waitFor(Kind::connected, from)) << describe(log.all());
}

// The order is fixed: session.created makes the client send session.update, and only the server's
// session.updated makes it ready.
void RealtimeFixture::makeReady(RealtimeClient::Config config) {
    const std::size_t from = log.size();
    connect(std::move(config));
    server.send({{"type", "session.created"}});
    ASSERT_FALSE(server.waitFor("session.update").is_null());
    server.send({{"type", "session.updated"}});
    ASSERT_TRUE(log.waitFor(Kind::ready, from));
}

std::vector<Event> RealtimeFixture::exchange(const std::vector<nlohmann::json>& events) {
    return reportedFor([&] {
        for (const nlohmann::json& event : events) server.send(event);
    });
}

std::vector<Event> RealtimeFixture::reportedFor(const std::function<void()>& sendWork) {
    const std::size_t from = log.size();
    sendWork();
    server.send({{"type", markType}});
    const bool marked = log.waitFor([](const Event& event) { return event == Event::raw(markType); }, from);
    // An EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
    EXPECT_TRUE(marked) << describe(log.all());
    std::vector<Event> all = log.all();
    std::vector<Event> reported(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    const auto mark = std::find(reported.begin(), reported.end(), Event::raw(markType));
    // Drops the mark and whatever came after it. With 4 events logged before and 3 new ones, the
    // last being the mark, 2 are returned.
    reported.erase(mark, reported.end());
    return reported;
}

}  // namespace zelt::test

/*
 * Runs a WebSocket server on the loopback address for tests, with one background thread driving
 * all network work. Each accepted connection first reads a plain HTTP request, then is refused,
 * left unanswered or upgraded, after which a read loop records messages and a queue feeds the
 * writes. The test's thread never touches a connection directly: it posts work to the server's
 * thread, or reads shared state under the mutex. Changes to that state go through one helper that
 * wakes the waiting calls, so a wait ends as soon as its condition holds.
 */
#include "tests/support/FakeRealtimeServer.hpp"

// Beast stays in this one file of the test support: it is slow to compile.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zelt::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The choice is read once a request has arrived, so a change also applies to a connection accepted
// earlier whose request is still on its way, but not to one already answered.
enum class Answer { accept, refuse, silent };

}  // namespace

// Everything below `mutex` is shared with the test's thread; the rest lives on the server's
// thread.
struct FakeRealtimeServer::State {
    // Declared before the acceptor and the connection, whose sockets depend on it, so that it is
    // destroyed after them.
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable changed;
    Answer answer = Answer::accept;
    int refusalStatus = 0;
    std::string refusalBody;
    std::string target;
    std::map<std::string, std::string> headers;
    // Counts up for the server's whole life, while `received`, `ended` and `clientCloseCode` start
    // afresh with each accepted connection.
    int connections = 0;
    std::vector<Message> received;
    bool ended = false;
    std::optional<int> clientCloseCode;

    struct Connection;
    // The connection accepted last, or null once it has ended.
    std::shared_ptr<Connection> current;

    // The predicate runs with the mutex held, so it must read the fields directly: the public
    // getters lock the same non-recursive mutex. On timeout the result is the predicate's last
    // value.
    template <class Predicate>
    bool waitUntil(std::chrono::milliseconds wait, Predicate predicate) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, wait, predicate);
    }
    // Notifies after the lock is released, so a woken waiter can take it at once. `change` must
    // not lock the mutex itself.
    void update(const std::function<void()>& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
    void acceptNext();
};

// Every pending operation holds a shared pointer to the connection, which keeps it and its buffers
// alive until the handler has run, even after `current` has moved on.
struct FakeRealtimeServer::State::Connection : std::enable_shared_from_this<Connection> {
    Connection(State& state, tcp::socket socket) : state(state), ws(std::move(socket)) {}

    State& state;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> refusal;
    std::deque<Message> outgoing;
    bool writing = false;
    bool open = false;
    bool finished = false;
    // Set once by close(); from then on no message is queued, and the close frame goes out when
    // the queue is empty.
    std::optional<std::pair<int, std::string>> closeAfterWrites;
    char probe = 0;

    // The request is read below the WebSocket layer, so its target and headers can be recorded and
    // the answer chosen before any handshake takes place.
    void start() {
        http::async_read(ws.next_layer(), buffer, request, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->end();
            self->upgradeRequested();
        });
    }

    void upgradeRequested() {
        Answer answer;
        int status;
        std::string body;
        // Copies the chosen answer out under the lock, so the network calls below run without it.
        // Names are lowered for lookup; of a repeated header the last value stays, so "X-A: 1" and
        // "X-A: 2" leave "2" under "x-a".
        state.update([&] {
            state.target = std::string(request.target());
            state.headers.clear();
            for (const auto& field : request) {
                std::string name(field.name_string());
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                state.headers[name] = std::string(field.value());
            }
            answer = state.answer;
            status = state.refusalStatus;
            body = state.refusalBody;
        });
        if (answer == Answer::silent) {
            // Reads nothing more, answers nothing; notices only when the client goes away.
            ws.next_layer().socket().async_read_some(asio::buffer(&probe, 1),
                                                     [self = shared_from_this()](beast::error_code, std::size_t) { self->end(); });
            return;
        }
        if (answer == Answer::refuse) {
            refusal = http::response<http::string_body>(static_cast<http::status>(status), request.version());
            refusal.set(http::field::content_type, "application/json");
            refusal.body() = body;
            // Derives Content-Length from the body, so it must follow the body's assignment.
            // `refusal` is a member because the write only refers to it.
            refusal.prepare_payload();
            http::async_write(ws.next_layer(), refusal,
                              [self = shared_from_this()](beast::error_code, std::size_t) { self->end(); });
            return;
        }
        // Raises Beast's default limit to 67,108,864 bytes (64 MiB); a longer message fails the
        // read and ends the connection.
        ws.read_message_max(64 * 1024 * 1024);
        ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->end();
            self->open = true;
            self->read();
            // Sends what was queued during the handshake, or carries out a close asked for
            // meanwhile.
            self->writeNext();
        });
    }

    void read() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                // Only a close handshake brings a code; a connection that just breaks leaves
                // `clientCloseCode` empty.
                if (ec == websocket::error::closed) {
                    const int code = self->ws.reason().code;
                    self->state.update([&] { self->state.clientCloseCode = code; });
                }
                return self->end();
            }
            Message message{beast::buffers_to_string(self->buffer.data()), self->ws.got_text()};
            // Beast appends to the buffer, so without this a message "b" following "a" would be
            // recorded as "ab".
            self->buffer.consume(self->buffer.size());
            self->state.update([&] { self->state.received.push_back(std::move(message)); });
            self->read();
        });
    }

    // What the test sends before the upgrade has completed here waits for it: the client may
    // already have seen the answer to its upgrade.
    void send(Message message) {
        if (finished || closeAfterWrites) return;
        outgoing.push_back(std::move(message));
        if (open && !writing) writeNext();
    }

    // Writes one message at a time, as Beast allows no second write during the first. The front
    // element stays queued until its handler runs because the write points into its bytes; adding
    // to the back of a deque does not move it.
    void writeNext() {
        if (outgoing.empty()) {
            if (closeAfterWrites) closeNow();
            return;
        }
        writing = true;
        ws.text(outgoing.front().text);
        ws.async_write(asio::buffer(outgoing.front().data), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing = false;
            self->outgoing.pop_front();
            if (ec) return self->end();
            self->writeNext();
        });
    }

    // The first close wins. With two messages still queued, both are written before the close
    // frame.
    void close(int code, std::string reason) {
        if (finished || closeAfterWrites) return;
        closeAfterWrites.emplace(code, std::move(reason));
        if (open && !writing) closeNow();
    }

    void closeNow() {
        // Keeps send() from starting a write while the close is under way.
        open = false;
        ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(closeAfterWrites->first), closeAfterWrites->second),
                       [self = shared_from_this()](beast::error_code) { self->end(); });
    }

    // The header byte 0x64 announces 100 bytes and 13 follow, so the client is left waiting for 87
    // more. Writing straight to the socket bypasses Beast's framing, and the blocking call hands
    // the bytes over before end() closes.
    void dropMidMessage() {
        if (!open) return;
        open = false;
        // A text frame announcing 100 bytes, of which only a few arrive.
        const std::string partial = std::string("\x81\x64", 2) + R"({"type":"resp)";
        beast::error_code ignored;
        asio::write(ws.next_layer().socket(), asio::buffer(partial), ignored);
        end();
    }

    // May run more than once, for instance when a read and a write both fail; errors from an
    // already closed socket are ignored. Closing cancels the operations still pending.
    void end() {
        open = false;
        finished = true;
        beast::error_code ignored;
        ws.next_layer().socket().shutdown(tcp::socket::shutdown_both, ignored);
        ws.next_layer().socket().close(ignored);
        state.update([&] {
            state.ended = true;
            // A newer connection may have taken the place already and must stay.
            if (state.current.get() == this) state.current.reset();
        });
    }
};

void FakeRealtimeServer::State::acceptNext() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        auto connection = std::make_shared<Connection>(*this, std::move(socket));
        // Resets the records before the connection starts, so a wait cannot be satisfied by its
        // predecessor's messages once the new one is counted.
        update([&] {
            ++connections;
            received.clear();
            ended = false;
            clientCloseCode.reset();
            current = connection;
        });
        connection->start();
        acceptNext();
    });
}

FakeRealtimeServer::FakeRealtimeServer() : state_(std::make_shared<State>()) {
    // Port 0 lets the system pick a free port.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.set_option(asio::socket_base::reuse_address(true));
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen();
    // Must come before the thread starts: run() returns at once when there is no work. The socket
    // already listens, so clients can connect as soon as the constructor returns.
    state_->acceptNext();
    state_->thread = std::thread([state = state_.get()] { state->ioc.run(); });
}

FakeRealtimeServer::~FakeRealtimeServer() {
    // Makes run() return even with reads pending; after the join no handler can touch the state
    // any more.
    state_->ioc.stop();
    state_->thread.join();
    std::lock_guard lock(state_->mutex);
    state_->current.reset();
}

std::string FakeRealtimeServer::baseURL() const {
    // Asks the acceptor, since the endpoint it was bound with still says port 0.
    return "http://127.0.0.1:" + std::to_string(state_->acceptor.local_endpoint().port());
}

void FakeRealtimeServer::acceptUpgrades() {
    state_->update([&] { state_->answer = Answer::accept; });
}

void FakeRealtimeServer::refuseUpgrades(int status, std::string body) {
    state_->update([&] {
        state_->answer = Answer::refuse;
        state_->refusalStatus = status;
        state_->refusalBody = std::move(body);
    });
}

void FakeRealtimeServer::neverAnswer() {
    state_->update([&] { state_->answer = Answer::silent; });
}

std::string FakeRealtimeServer::target() const {
    std::lock_guard lock(state_->mutex);
    return state_->target;
}

std::map<std::string, std::string> FakeRealtimeServer::headers() const {
    std::lock_guard lock(state_->mutex);
    return state_->headers;
}

int FakeRealtimeServer::connections() const {
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

namespace {

// Runs `work` on the current connection on the server's thread.
template <class Work>
void onConnection(FakeRealtimeServer::State& state, Work work) {
    // The connection is looked up when the work runs, not when it is posted; without one the work
    // is dropped. The lock is released before `work`, which may reach update() and would otherwise
    // deadlock.
    asio::post(state.ioc, [&state, work = std::move(work)]() mutable {
        std::shared_ptr<FakeRealtimeServer::State::Connection> connection;
        {
            std::lock_guard lock(state.mutex);
            connection = state.current;
        }
        if (connection) work(*connection);
    });
}

}  // namespace

void FakeRealtimeServer::send(const nlohmann::json& event) { sendText(event.dump()); }

void FakeRealtimeServer::sendText(std::string text) {
    onConnection(*state_, [text = std::move(text)](State::Connection& c) mutable { c.send({std::move(text), true}); });
}

void FakeRealtimeServer::sendBinary(std::string bytes) {
    onConnection(*state_, [bytes = std::move(bytes)](State::Connection& c) mutable { c.send({std::move(bytes), false}); });
}

void FakeRealtimeServer::close(int code, std::string reason) {
    onConnection(*state_, [code, reason = std::move(reason)](State::Connection& c) mutable { c.close(code, std::move(reason)); });
}

void FakeRealtimeServer::dropMidMessage() {
    onConnection(*state_, [](State::Connection& c) { c.dropMidMessage(); });
}

std::vector<FakeRealtimeServer::Message> FakeRealtimeServer::received() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

// Works on a copy, so parsing does not hold up the server's thread. Text that is not valid JSON
// yields a discarded value instead of an exception and is skipped.
std::vector<nlohmann::json> FakeRealtimeServer::receivedOfType(const std::string& type) const {
    std::vector<nlohmann::json> found;
    for (const Message& message : received()) {
        if (!message.text) continue;
        const nlohmann::json event = nlohmann::json::parse(message.data, nullptr, false);
        if (event.is_object() && event.value("type", "") == type) found.push_back(event);
    }
    return found;
}

// `count` is one-based: 2 returns the second matching event. Each wake-up scans from the first
// message, so events that arrived before the call count too. On timeout the result is null.
nlohmann::json FakeRealtimeServer::waitFor(const std::string& type, std::size_t count) {
    nlohmann::json result;
    state_->waitUntil(wait, [&] {
        std::size_t seen = 0;
        for (const Message& message : state_->received) {
            const nlohmann::json event = nlohmann::json::parse(message.data, nullptr, false);
            if (event.is_object() && event.value("type", "") == type && ++seen == count) {
                result = event;
                return true;
            }
        }
        return false;
    });
    return result;
}

bool FakeRealtimeServer::waitForConnections(int count) {
    return state_->waitUntil(wait, [&] { return state_->connections >= count; });
}

// Counts the messages of the latest connection only.
bool FakeRealtimeServer::waitForMessages(std::size_t count) {
    return state_->waitUntil(wait, [&] { return state_->received.size() >= count; });
}

// Also becomes true after a refused upgrade, as that connection ends once the refusal is written.
bool FakeRealtimeServer::waitForEnd() {
    return state_->waitUntil(wait, [&] { return state_->ended; });
}

std::optional<int> FakeRealtimeServer::clientCloseCode() const {
    std::lock_guard lock(state_->mutex);
    return state_->clientCloseCode;
}

}  // namespace zelt::test

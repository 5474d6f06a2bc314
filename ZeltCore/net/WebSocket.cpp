/*
 * Runs a websocket client on one background thread. WebSocket parses the URL, builds a Session for
 * a plain or a TLS stream, and passes sends and closes to it by posting them to the io_context, so
 * the session needs no locks. A session goes through name lookup, connection, TLS handshake where
 * needed and upgrade, then keeps one read pending and writes queued messages one at a time. Its
 * owner's handlers are called on that same thread, and each pending operation holds a shared
 * pointer that keeps the session alive.
 */
#include "ZeltCore/net/WebSocket.hpp"

#include "ZeltCore/net/TransportFailure.hpp"

// The one translation unit with Beast in it: it is slow and large to compile.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <stdexcept>
#include <thread>

namespace zelt {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// A failure of the connection as a NetworkError in our words; `tls` is the connection's TLS
// session, when it has one, whose verify result tells why a certificate was refused.
NetworkError socketFailure(const beast::error_code& ec, SSL* tls) {
    using Kind = NetworkError::Kind;
    std::string text = ec.message();
    if (ec.category() == asio::error::get_ssl_category()) {
        // The value is OpenSSL's packed error, which may use the sign bit.
        const auto packed = static_cast<unsigned long>(static_cast<unsigned int>(ec.value()));
        // Without a TLS session there is no verify result to ask for, so X509_V_OK stands in.
        return transport::handshakeFailed(packed, tls ? SSL_get_verify_result(tls) : X509_V_OK, std::move(text));
    }
    if (ec == ssl::error::stream_truncated || ec == asio::error::eof || ec == beast::error::timeout)
        return transport::failure(Kind::connectionLost, std::move(text));
    // socketErrorKind does not list a refused connection, and failed lookups are mostly not system
    // errors, so without this test they would end up as Kind::other.
    if (ec == asio::error::connection_refused || ec == asio::error::host_not_found ||
        ec == asio::error::host_not_found_try_again || ec == asio::error::no_data || ec == asio::error::no_recovery ||
        ec == asio::error::service_not_found)
        return transport::failure(Kind::unreachable, std::move(text));
    if (ec.category() == asio::error::get_system_category()) {
        if (const auto kind = transport::socketErrorKind(ec.value())) return transport::failure(*kind, std::move(text));
    }
    // The answer to the upgrade was not HTTP.
    if (ec.category() == beast::http::make_error_code(beast::http::error::bad_version).category())
        return transport::failure(Kind::notHTTP, std::move(text));
    return transport::failure(Kind::other, std::move(text));
}

// The parts of the URL that connecting needs: host and port for the lookup, target for the request
// line, and hostHeader, which keeps the port exactly as the URL had it.
struct Address {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;
    std::string hostHeader;
};

Address parseAddress(const std::string& url) {
    Address address;
    std::string rest;
    if (url.starts_with("wss://")) {
        address.secure = true;
        rest = url.substr(6);
    } else if (url.starts_with("ws://")) {
        rest = url.substr(5);
    } else {
        throw std::invalid_argument("Not a websocket URL: " + url);
    }
    // What follows the scheme is cut at the first slash, question mark or hash. From
    // "host:8443?x=1#top" come the authority "host:8443" and the target "?x=1#top", which becomes
    // "/?x=1" once the slash is added and the fragment dropped.
    const std::size_t pathStart = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, pathStart);
    address.target = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (address.target.starts_with('?')) address.target.insert(0, "/");
    if (const std::size_t fragment = address.target.find('#'); fragment != std::string::npos) address.target.resize(fragment);
    // User information in front of the host is refused, not silently ignored.
    if (authority.find('@') != std::string::npos) throw std::invalid_argument("Not a websocket URL: " + url);
    const std::size_t colon = authority.rfind(':');
    address.host = authority.substr(0, colon);
    address.port = colon == std::string::npos ? (address.secure ? "443" : "80") : authority.substr(colon + 1);
    if (address.host.empty() || address.port.empty()) throw std::invalid_argument("Not a websocket URL: " + url);
    address.hostHeader = authority;
    return address;
}

// Hides the stream type, so that WebSocket can hold a plain or a TLS session through the same
// pointer.
class Connection {
public:
    virtual ~Connection() = default;
    virtual void start() = 0;
    virtual void send(std::string text, WebSocket::SendFailure failed) = 0;
    virtual void close(int code) = 0;
};

// One connection over a plain or a TLS stream. Lives on the socket's thread only: every
// member is touched from handlers run there.
template <class Stream>
class Session final : public Connection, public std::enable_shared_from_this<Session<Stream>> {
public:
    // The extra arguments go to the stream's constructor: the TLS context for a TLS stream,
    // nothing for a plain one. The stream refers to that context, which therefore has to outlive
    // the session.
    template <class... StreamArguments>
    Session(asio::io_context& ioc, Address address, std::vector<WebSocket::Header> headers, WebSocketHandlers handlers,
            WebSocketOptions options, StreamArguments&... streamArguments)
        : resolver_(ioc),
          timer_(ioc),
          ws_(ioc, streamArguments...),
          address_(std::move(address)),
          headers_(std::move(headers)),
          handlers_(std::move(handlers)),
          options_(options) {}

    void start() override {
        // One deadline covers the whole way from the name lookup to the finished upgrade, however
        // many addresses are tried.
        timer_.expires_after(options_.handshakeTimeout);
        timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            // Cancelling the timer does not recall a handler that is already queued, so the state
            // is checked as well as the error.
            if (ec || self->state_ != State::connecting) return;
            // Set before the socket is closed, so that connectFailed reports a time-out and not
            // the aborted operation that abandon causes.
            self->timedOut_ = true;
            self->abandon();
        });
        resolver_.async_resolve(address_.host, address_.port,
                                [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                                    if (ec) return self->connectFailed(ec);
                                    beast::get_lowest_layer(self->ws_).socket().async_connect(
                                        *results.begin(), [self, results](beast::error_code connectError) {
                                            self->connected(connectError, results);
                                        });
                                });
    }

    void send(std::string text, WebSocket::SendFailure failed) override {
        // Text that arrives before the upgrade is done or after a close is dropped, and its
        // `failed` is not called.
        if (state_ != State::open || closing_) return;
        // The front element is the message being written, and the write reads its characters in
        // place. A deque leaves that element where it is when others are added or erased behind
        // it.
        queue_.emplace_back(std::move(text), std::move(failed));
        if (!writing_) writeNext();
    }

    void close(int code) override {
        if (closing_ || state_ == State::ended) return;
        closing_ = true;
        // Abandoning makes the pending step fail, and connectFailed then stays silent because
        // closing_ is set.
        if (state_ == State::connecting) return abandon();
        // The message being written finishes first; the rest are dropped.
        if (writing_) queue_.erase(queue_.begin() + 1, queue_.end());
        else queue_.clear();
        // Kept in a member because the close may have to wait until written() has seen the current
        // message finish.
        closeCode_ = code;
        if (!writing_) closeNow();
    }

private:
    enum class State { connecting, open, ended };

    // Tries the resolved addresses in turn.
    void connected(beast::error_code ec, tcp::resolver::results_type results) {
        if (ec) {
            // With two addresses, the first failure raises attempt_ to 1 and the second address is
            // tried; the next failure raises it to 2, which is the end, and that last error is the
            // one reported.
            auto next = std::next(results.begin(), ++attempt_);
            if (next == results.end() || state_ != State::connecting || closing_ || timedOut_) return connectFailed(ec);
            beast::error_code ignored;
            // async_connect opens a closed socket for the protocol of the address it is given, so
            // closing here lets an IPv4 address follow an IPv6 one.
            beast::get_lowest_layer(ws_).socket().close(ignored);
            beast::get_lowest_layer(ws_).socket().async_connect(
                *next, [self = this->shared_from_this(), results](beast::error_code e) { self->connected(e, results); });
            return;
        }
        // The choice is made at compile time because a plain stream has no TLS layer and the first
        // branch would not compile for it.
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            auto& tls = ws_.next_layer();
            // Tells the server which host is wanted, so that one serving several names can pick
            // the matching certificate. It must be set before the handshake starts.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), address_.host.c_str())) {
                return connectFailed(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
            }
            tls.set_verify_mode(ssl::verify_peer);
            // Checking the chain alone would accept a valid certificate issued for some other
            // host; this adds the comparison with the host's name.
            tls.set_verify_callback(ssl::host_name_verification(address_.host));
            tls.async_handshake(ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code e) {
                if (e) return self->connectFailed(e);
                self->upgrade();
            });
        } else {
            upgrade();
        }
    }

    void upgrade() {
        // The decorator keeps its own copy of the headers and runs when the request is built.
        // Since set() replaces a field, a name given twice keeps its last value.
        ws_.set_option(websocket::stream_base::decorator([headers = headers_](websocket::request_type& request) {
            for (const auto& [name, value] : headers) request.set(name, value);
        }));
        // A longer message makes the read fail, which ends the connection through readFailed.
        ws_.read_message_max(options_.maximumMessageSize);
        ws_.async_handshake(response_, address_.hostHeader, address_.target,
                            [self = this->shared_from_this()](beast::error_code ec) { self->upgraded(ec); });
    }

    void upgraded(beast::error_code ec) {
        if (ec) return connectFailed(ec);
        timer_.cancel();
        // From here on sends are accepted, and a deadline handler that was already queued does
        // nothing.
        state_ = State::open;
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = options_.handshakeTimeout;  // bounds the closing handshake
        // A silent connection is left open: neither an idle time-out nor pings end it.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        // Called before the first read starts, so the owner hears of the opening before any
        // message.
        if (handlers_.opened) handlers_.opened();
        read();
    }

    // Every failure before the connection is open ends here. The socket is closed first, and then
    // the owner is told, unless it closed the connection itself.
    void connectFailed(beast::error_code ec) {
        timer_.cancel();
        const bool wasAbandoned = closing_;
        end();
        if (wasAbandoned) return;
        if (!handlers_.failed) return;
        // Only a declined upgrade has read an answer; otherwise the response is still the default one.
        const unsigned status = response_.result_int();
        if (ec == websocket::error::upgrade_declined && status != 101) {
            // A server that answers the upgrade with 401 is reported with status 401; the other
            // failures carry no status, which lets the owner tell a refusal from a broken
            // transport.
            handlers_.failed(transport::failure(NetworkError::Kind::other, ec.message()), static_cast<int>(status));
        } else if (timedOut_) {
            handlers_.failed(transport::failure(NetworkError::Kind::timedOut, {}), std::nullopt);
        } else {
            handlers_.failed(failure(ec), std::nullopt);
        }
    }

    // The TLS session belongs to the stream and outlives the closed socket, so its verify result
    // can still be read after end().
    NetworkError failure(const beast::error_code& ec) {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            return socketFailure(ec, ws_.next_layer().native_handle());
        } else {
            return socketFailure(ec, nullptr);
        }
    }

    void read() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->readFailed(ec);
            std::string data = beast::buffers_to_string(self->buffer_.data());
            // async_read appends to the buffer, so the message just copied has to be removed or
            // the next one would begin with it.
            self->buffer_.consume(self->buffer_.size());
            if (self->handlers_.message) self->handlers_.message(std::move(data), self->ws_.got_text());
            // Reading resumes only after the handler returns, which keeps messages in order and
            // one read pending at a time. It stops once end() has run.
            if (self->state_ == State::open) self->read();
        });
    }

    void readFailed(beast::error_code ec) {
        const bool ours = closing_;
        const bool peerClosed = ec == websocket::error::closed;
        // Copied before anything is torn down, as the peer's code and text are handed on below.
        const websocket::close_reason reason = ws_.reason();
        // During a write, end() would clear the queue whose front the write is still reading. The
        // state set below makes written() call end() once that write succeeds.
        if (!ours && !writing_) end();
        state_ = State::ended;
        // After the owner's own close a failing read is expected and not reported; the completed
        // close, or the last write, does the clean-up.
        if (ours) return;
        if (peerClosed) {
            if (handlers_.peerClosed) handlers_.peerClosed(reason.code, std::string(reason.reason.c_str()));
        } else if (handlers_.failed) {
            handlers_.failed(failure(ec), std::nullopt);
        }
    }

    void writeNext() {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(asio::buffer(queue_.front().first), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->written(ec);
        });
    }

    void written(beast::error_code ec) {
        // Moved out before the element is removed, since it is needed if the write failed.
        WebSocket::SendFailure failed = std::move(queue_.front().second);
        queue_.pop_front();
        writing_ = false;
        if (ec) {
            // The messages still waiting are dropped too, but only the one being written reports
            // its failure.
            queue_.clear();
            if (!closing_ && failed) failed(failure(ec));
            return;
        }
        // A close was requested during this write. Sending the close frame only now lets the
        // message go out whole.
        if (closing_ && state_ == State::open) return closeNow();
        if (state_ == State::ended) return end();
        if (!queue_.empty()) writeNext();
    }

    void closeNow() {
        // Whether the peer answers the close or the handshake time-out cuts it short, the
        // connection ends the same way, so the error is not looked at.
        ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(closeCode_)),
                        [self = this->shared_from_this()](beast::error_code) { self->end(); });
    }

    // Gives up a connection that is not open yet.
    void abandon() {
        // No handler is called from here: the cancelled lookup or the closed socket makes the
        // pending operation fail, and its completion leads to connectFailed.
        resolver_.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    // May run more than once, as shutting down or closing a closed socket only yields an error
    // that is ignored. No write may be in progress, because the queue holds its text.
    void end() {
        state_ = State::ended;
        timer_.cancel();
        queue_.clear();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    tcp::resolver resolver_;
    asio::steady_timer timer_;
    websocket::stream<Stream> ws_;
    Address address_;
    std::vector<WebSocket::Header> headers_;
    WebSocketHandlers handlers_;
    WebSocketOptions options_;
    // A member because the asynchronous upgrade fills it in, and connectFailed reads the status
    // from it afterwards.
    websocket::response_type response_;
    beast::flat_buffer buffer_;
    std::deque<std::pair<std::string, WebSocket::SendFailure>> queue_;
    State state_ = State::connecting;
    bool writing_ = false;
    // Set only by the owner's close, and silences the failure reports that follow from it.
    bool closing_ = false;
    bool timedOut_ = false;
    int closeCode_ = 1000;
    std::ptrdiff_t attempt_ = 0;
};

}  // namespace

// Declared in this order so that the connection, whose handlers the context holds, goes
// before the context and the TLS context after both.
struct WebSocket::Impl {
    // Filled only for a wss address.
    std::optional<ssl::context> tls;
    asio::io_context ioc;
    std::shared_ptr<Connection> connection;
    std::thread thread;
};

WebSocket::WebSocket(const std::string& url, std::vector<Header> headers, WebSocketHandlers handlers,
                     WebSocketOptions options)
    : impl_(std::make_shared<Impl>()) {
    // A malformed URL throws std::invalid_argument here, before there is any thread or connection.
    Address address = parseAddress(url);
    if (address.secure) {
        impl_->tls.emplace(ssl::context::tls_client);
        impl_->tls->set_default_verify_paths();
        impl_->tls->set_verify_mode(ssl::verify_peer);
        impl_->connection = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
            impl_->ioc, std::move(address), std::move(headers), std::move(handlers), options, *impl_->tls);
    } else {
        impl_->connection = std::make_shared<Session<beast::tcp_stream>>(impl_->ioc, std::move(address),
                                                                         std::move(headers), std::move(handlers), options);
    }
}

WebSocket::~WebSocket() {
    // Handlers that have not run yet are dropped, so destruction does not wait for a closing
    // handshake.
    impl_->ioc.stop();
    if (!impl_->thread.joinable()) return;
    // The owner may be destroyed from inside one of its handlers, and a thread cannot join itself.
    // The detached thread still holds impl_, so the context lives until run() returns.
    if (impl_->thread.get_id() == std::this_thread::get_id()) impl_->thread.detach();
    else impl_->thread.join();
}

void WebSocket::start() {
    // Comes before the thread for two reasons: run() would return at once if it found no work, and
    // the session must not be touched by two threads. Call this once only, since assigning to a
    // running std::thread terminates the program.
    impl_->connection->start();
    impl_->thread = std::thread([impl = impl_] { impl->ioc.run(); });
}

void WebSocket::send(std::string text, SendFailure failed) {
    // Posting moves the call to the socket's thread, which makes it usable from any thread, the
    // handlers included.
    asio::post(impl_->ioc, [connection = impl_->connection, text = std::move(text), failed = std::move(failed)]() mutable {
        connection->send(std::move(text), std::move(failed));
    });
}

void WebSocket::close(int code) {
    asio::post(impl_->ioc, [connection = impl_->connection, code] { connection->close(code); });
}

}  // namespace zelt

/*
 * Plays scripted bytes to loopback connections over plain sockets. The constructor binds, listens
 * and starts the thread that runs serve. That loop accepts a connection, picks its script by the
 * running count, writes the greeting, reads the first message, writes the answer and closes. The
 * destructor shuts the listening socket down to end the loop, joins the thread and only then
 * closes the descriptor.
 */
#include "tests/support/RawListener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace zelt::test {

namespace {

void writeAll(int connection, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may accept only part of the bytes, so each turn goes on from `written`.
        const ssize_t n = ::write(connection, bytes.data() + written, bytes.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

// Reads the client's first message whole, so that a close after it is not taken for a reset:
// one TLS record (a ClientHello), or an HTTP request's head and its Content-Length bytes.
void readFirstMessage(int connection) {
    std::string received;
    char buffer[4096];
    // npos stands for a length not known yet; once it is set, the loop only reads on until that
    // many bytes are in.
    std::size_t needed = std::string::npos;
    while (needed == std::string::npos || received.size() < needed) {
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0) return;
        received.append(buffer, static_cast<std::size_t>(n));
        if (needed != std::string::npos) continue;
        if (received[0] == '\x16') {  // a TLS handshake record: its length follows the version
            // Bytes 3 and 4 hold the length, high byte first: 02 00 makes 5 + 512 = 517 bytes in
            // all.
            if (received.size() >= 5)
                needed = 5 + (static_cast<unsigned char>(received[3]) << 8 | static_cast<unsigned char>(received[4]));
            continue;
        }
        const auto headEnd = received.find("\r\n\r\n");
        if (headEnd == std::string::npos) continue;
        std::size_t length = 0;
        const auto at = received.find("Content-Length: ");
        // A match after the head belongs to the body and does not count. A head ending at 100 with
        // a length of 20 needs 100 + 4 + 20 = 124 bytes.
        if (at != std::string::npos && at < headEnd) length = std::stoul(received.substr(at + 16));
        needed = headEnd + 4 + length;
    }
}

}  // namespace

RawListener::RawListener(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is still 0, so the system picks a free one and getsockname reads it
    // back.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket_, 8) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket_ >= 0) ::close(socket_);
        throw std::runtime_error("the raw listener could not listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last: serve uses socket_, and a throw above must not leave a running thread behind.
    thread_ = std::thread([this] { serve(); });
}

RawListener::~RawListener() {
    ::shutdown(socket_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(socket_);
}

std::string RawListener::baseURL(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
}

std::string RawListener::httpAnswer(const std::string& body, int status) {
    return "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void RawListener::serve() {
    for (;;) {
        const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        const std::size_t index = connections_++;
        if (scripts_.empty()) {
            ::close(connection);
            continue;
        }
        const Script& script = scripts_[std::min(index, scripts_.size() - 1)];
        writeAll(connection, script.greeting);
        readFirstMessage(connection);
        writeAll(connection, script.answer);
        if (script.reset) {
            // Lingering switched on with a zero timeout makes the close below send a reset.
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(connection);
    }
}

}  // namespace zelt::test

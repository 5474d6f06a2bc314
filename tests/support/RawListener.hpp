#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelt::test {

// A listener on 127.0.0.1 at a free port that answers each connection byte for byte as a
// script says: a server that is not HTTP, one that does not speak TLS, or one that ends a
// connection in a given way.
//
//   RawListener resetting(RawListener::Script{.reset = true});  // reads a ClientHello, then resets
//   OpenAIClient client("k", {.baseURL = resetting.baseURL("https")});
//
// Threads: it serves one connection at a time on a thread of its own; connections() may be
// read from any thread.
class RawListener final {
public:
    struct Script {
        std::string greeting;  // written as soon as the connection is accepted (as an SSH server does)
        std::string answer;    // written once the client's first message has been read
        bool reset = false;    // ended with a reset (RST) rather than a close
    };

    // Connection i plays scripts[i]; the last script is played again for every later one.
    // Without scripts every connection is closed at once.
    explicit RawListener(std::vector<Script> scripts);
    // Every connection plays `script`.
    explicit RawListener(Script script) : RawListener(std::vector<Script>{std::move(script)}) {}
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    // "http://127.0.0.1:<port>", or with the scheme given.
    std::string baseURL(const std::string& scheme = "http") const;
    std::size_t connections() const { return connections_; }

    // An HTTP/1.1 answer with `status`, a JSON `body` and "Connection: close".
    static std::string httpAnswer(const std::string& body, int status = 200);

private:
    void serve();

    std::vector<Script> scripts_;
    int socket_ = -1;
    int port_ = 0;
    std::atomic<std::size_t> connections_{0};
    std::thread thread_;
};

}  // namespace zelt::test

#include "ZeltCore/net/HTTPSession.hpp"

#include "ZeltCore/net/CurlFailure.hpp"
#include "ZeltCore/net/NetworkError.hpp"
#include "ZeltCore/util/Cancelled.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace zelt {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw NetworkError(NetworkError::Kind::other, "The request could not be started", "libcurl could not be initialised");
    });
}

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() { curl_easy_cleanup(handle); }
};

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void append(const std::string& header) {
        curl_slist* grown = curl_slist_append(list, header.c_str());
        if (!grown) throw std::bad_alloc();
        list = grown;
    }
};

// State shared with the write callback, which libcurl calls on this thread.
struct Transfer {
    CURL* easy = nullptr;
    const HTTPSession::DataHandler* onData = nullptr;
    int status = -1;
    bool stoppedEarly = false;
    bool heard = false;  // a byte of the answer (its headers included) arrived since the last wait report
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();  // sent or received
    std::exception_ptr failure;
    std::vector<std::string>* headers = nullptr;
};

size_t headerCallback(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    transfer->heard = true;
    transfer->lastByte = std::chrono::steady_clock::now();
    if (!transfer->headers) return bytes;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A new status line starts the headers of another answer (after a "100 Continue", say).
    if (line.starts_with("HTTP/")) {
        transfer->headers->clear();
    } else if (!line.empty()) {
        transfer->headers->push_back(std::move(line));
    }
    return bytes;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

size_t writeCallback(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    transfer->heard = true;
    transfer->lastByte = std::chrono::steady_clock::now();
    try {
        if (transfer->status < 0) {
            long code = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &code);
            transfer->status = static_cast<int>(code);
        }
        if (!(*transfer->onData)(transfer->status, std::string_view(data, bytes))) {
            transfer->stoppedEarly = true;
            return 0;  // ends the transfer; not reported as a failure
        }
    } catch (...) {
        transfer->failure = std::current_exception();
        return 0;
    }
    return bytes;
}

// "for 600 s", "for 250 ms".
std::string silenceLength(std::chrono::milliseconds idle) {
    if (idle.count() % 1000 == 0) return std::to_string(idle.count() / 1000) + " s";
    return std::to_string(idle.count()) + " ms";
}

// The failure libcurl reports, with what it knew of the connection.
NetworkError failureOf(CURLcode code, CURL* easy, const char* message) {
    CurlFailure failure;
    failure.code = code;
    failure.message = message[0] != '\0' ? message : curl_easy_strerror(code);
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &failure.osError);
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &failure.verifyResult);
    long port = 0;
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &port);
    failure.connected = port != 0;
    return curlFailure(failure);
}

}  // namespace

// Idle multi handles keep their connections open for the next request. A multi handle is used
// by one request at a time, so connections are never shared across threads.
struct HTTPSession::Pool {
    std::mutex mutex;
    std::vector<CURLM*> idle;

    ~Pool() {
        for (CURLM* multi : idle) curl_multi_cleanup(multi);
    }

    CURLM* acquire() {
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                CURLM* multi = idle.back();
                idle.pop_back();
                return multi;
            }
        }
        CURLM* multi = curl_multi_init();
        if (!multi) throw std::bad_alloc();
        return multi;
    }

    void release(CURLM* multi) {
        constexpr std::size_t kept = 16;
        {
            std::lock_guard lock(mutex);
            if (idle.size() < kept) {
                idle.push_back(multi);
                return;
            }
        }
        curl_multi_cleanup(multi);
    }
};

HTTPSession::HTTPSession(Timeouts timeouts) : timeouts_(timeouts), pool_(std::make_unique<Pool>()) {
    initialiseCurlOnce();
}

HTTPSession::~HTTPSession() = default;

std::optional<std::string> HTTPResponse::header(std::string_view name) const {
    for (const std::string& line : headers) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || !sameLetters(std::string_view(line).substr(0, colon), name)) continue;
        const std::size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::nullopt;
}

HTTPResponse HTTPSession::send(const HTTPRequest& request, std::stop_token stop, const WaitHandler& onWait) const {
    HTTPResponse response;
    const DataHandler collect = [&](int, std::string_view bytes) {
        if (response.body.size() + bytes.size() > maximumAnswerSize)
            throw NetworkError(NetworkError::Kind::other, "The answer is larger than 64 MiB.");
        response.body.append(bytes);
        return true;
    };
    response.status = perform(request, std::move(stop), collect, onWait, &response.headers);
    return response;
}

int HTTPSession::stream(const HTTPRequest& request, std::stop_token stop, const DataHandler& onData,
                        const WaitHandler& onWait, std::vector<std::string>* answerHeaders) const {
    return perform(request, std::move(stop), onData, onWait, answerHeaders);
}

int HTTPSession::perform(const HTTPRequest& request, std::stop_token stop, const DataHandler& onData,
                         const WaitHandler& onWait, std::vector<std::string>* answerHeaders) const {
    throwIfCancelled(stop);

    EasyHandle easy;
    if (!easy.handle) throw std::bad_alloc();
    CURL* handle = easy.handle;

    HeaderList headers;
    for (const std::string& header : request.headers) headers.append(header);
    // Large bodies would otherwise wait for a "100 Continue" that some servers never send.
    headers.append("Expect:");

    Transfer transfer;
    transfer.easy = handle;
    transfer.onData = &onData;
    transfer.headers = answerHeaders;
    char message[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &writeCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &headerCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    // An answer without a status line is not taken for a body: it fails the transfer as not HTTP.
    curl_easy_setopt(handle, CURLOPT_HTTP09_ALLOWED, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.total.count()));
    if (request.method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    CURLM* multi = pool_->acquire();
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
        pool_->release(multi);
        throw NetworkError(NetworkError::Kind::other, "The request could not be started", "libcurl could not add the request");
    }

    CURLcode result = CURLE_OK;
    bool finished = false;
    // The idle limit is kept here rather than by libcurl's low-speed limit, which averages over
    // seconds: a request's own upload kept that average up for seconds after the answer stalled.
    bool silent = false;
    curl_off_t sent = 0;
    const auto tick = std::chrono::milliseconds(std::clamp<std::int64_t>(timeouts_.tick.count(), 1, 1000));
    {
        // The progress callback alone would notice a Stop only about once a second on an idle
        // stream; waking the poll makes cancellation immediate.
        std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
        while (!stop.stop_requested()) {
            int running = 0;
            CURLMcode code = curl_multi_perform(multi, &running);
            if (code != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                std::snprintf(message, sizeof message, "%s", curl_multi_strerror(code));
                finished = true;
                break;
            }
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == handle) {
                    result = msg->data.result;
                    finished = true;
                }
            }
            if (running == 0) finished = true;  // done without a message: keep the outcome so far
            if (finished) break;
            // Checked after libcurl has read what arrived, so that an answer waiting to be read
            // is never taken for silence.
            curl_off_t sentNow = 0;
            curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &sentNow);
            if (sentNow != sent) {
                sent = sentNow;
                transfer.lastByte = std::chrono::steady_clock::now();
            }
            const auto quiet =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - transfer.lastByte);
            if (quiet >= timeouts_.idle) {
                silent = true;
                finished = true;
                break;
            }
            const std::chrono::milliseconds pause = std::clamp(timeouts_.idle - quiet, std::chrono::milliseconds(1), tick);
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(pause.count()), nullptr);
            if (onWait) {
                try {
                    // Reset first: silence counts from the last byte received, not the first.
                    onWait(std::exchange(transfer.heard, false));
                } catch (...) {
                    transfer.failure = std::current_exception();
                    finished = true;
                    break;
                }
            }
        }
    }
    curl_multi_remove_handle(multi, handle);
    pool_->release(multi);

    if (transfer.failure) std::rethrow_exception(transfer.failure);
    if (!finished) throw Cancelled();
    if (silent) throw NetworkError(NetworkError::Kind::timedOut, "Nothing arrived for " + silenceLength(timeouts_.idle));
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && transfer.stoppedEarly))
        throw failureOf(result, handle, message);

    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
}

}  // namespace zelt

/*
 * Cuts incoming chunks into lines and calls the handler from within feed or finish. The unfinished
 * tail of a chunk is carried over to the next one, so finish has to follow the last chunk for an
 * unterminated line to be delivered.
 */
#include "ZeltCore/net/SSELineReader.hpp"

#include "ZeltCore/net/NetworkError.hpp"

#include <utility>

namespace zelt {

SSELineReader::SSELineReader(LineHandler onLine) : onLine_(std::move(onLine)) {}

void SSELineReader::feed(std::string_view bytes) {
    std::size_t start = 0;
    if (afterCarriageReturn_ && !bytes.empty()) {
        // The line feed of a CR LF pair that the previous chunk split.
        if (bytes.front() == '\n') start = 1;
        afterCarriageReturn_ = false;
    }
    for (std::size_t i = start; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') continue;
        std::string_view piece = bytes.substr(start, i - start);
        if (pending_.empty()) {
            // The line is a view into the caller's chunk, so the handler must copy what it wants
            // to keep.
            onLine_(piece);
        } else {
            pending_.append(piece);
            // Taken out before the handler runs, so that a handler that throws leaves no delivered
            // text behind.
            std::string line = std::move(pending_);
            pending_.clear();
            onLine_(line);
        }
        if (c == '\r') {
            if (i + 1 < bytes.size()) {
                if (bytes[i + 1] == '\n') ++i;
            } else {
                // The line has already gone out: feeding "a\r" and then "\nb\n" gives "a" and "b",
                // with no empty line between.
                afterCarriageReturn_ = true;
            }
        }
        start = i + 1;
    }
    if (start < bytes.size()) {
        if (pending_.size() + (bytes.size() - start) > maximumLineLength)
            throw NetworkError(NetworkError::Kind::other, "A line of the event stream is longer than 64 MiB.");
        pending_.append(bytes.substr(start));
    }
}

void SSELineReader::finish() {
    afterCarriageReturn_ = false;
    if (pending_.empty()) return;
    std::string line = std::move(pending_);
    pending_.clear();
    onLine_(line);
}

}  // namespace zelt

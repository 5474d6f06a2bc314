#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zelt {

// Splits a byte stream into lines as it arrives: a line ends at a line feed, a carriage
// return, or both together, also when a chunk boundary falls between them.
class SSELineReader final {
public:
    using LineHandler = std::function<void(std::string_view line)>;

    // A line longer than this fails the stream rather than growing without end.
    static constexpr std::size_t maximumLineLength = 64 * 1024 * 1024;

    explicit SSELineReader(LineHandler onLine);

    // Hands every line completed by `bytes` to the handler.
    void feed(std::string_view bytes);
    // Hands on a last line that had no line ending.
    void finish();

private:
    LineHandler onLine_;
    std::string pending_;
    bool afterCarriageReturn_ = false;
};

}  // namespace zelt

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zelt::health {

// Cuts a stream of blocks into lines at line feeds and hands each complete line (without its
// line feed) on in order; a line split across blocks is joined first. Only an unfinished line
// is copied. A line longer than `maxLine` is dropped whole, so a file without line feeds
// cannot fill the memory. Used by one thread.
class LineSplitter final {
public:
    using Consumer = std::function<void(std::string_view line)>;

    static constexpr std::size_t defaultMaxLine = 16 * 1024 * 1024;

    explicit LineSplitter(Consumer consumer, std::size_t maxLine = defaultMaxLine)
        : consumer_(std::move(consumer)), maxLine_(maxLine) {}

    void feed(std::string_view block);
    // The last line when the stream does not end with a line feed.
    void finish();

private:
    void keep(std::string_view part);

    Consumer consumer_;
    std::size_t maxLine_;
    std::string pending_;
    bool overlong_ = false;  // the current line passed maxLine_ and is being skipped
};

}  // namespace zelt::health

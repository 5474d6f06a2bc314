/*
 * Joins blocks into lines: feed hands on a line that lies within one block as a view of that
 * block, and copies into pending_ only what a block leaves unfinished. finish must follow the last
 * block.
 */
#include "ZeltCore/health/LineSplitter.hpp"

#include <cstring>

namespace zelt::health {

void LineSplitter::keep(std::string_view part) {
    if (overlong_) return;
    // pending_ never outgrows maxLine_, so the subtraction cannot wrap. With a limit of 10 and 8
    // bytes pending, 2 more fit and 3 drop the line.
    if (part.size() > maxLine_ - pending_.size()) {
        overlong_ = true;
        pending_.clear();
        pending_.shrink_to_fit();
        return;
    }
    pending_.append(part);
}

void LineSplitter::feed(std::string_view block) {
    std::size_t start = 0;
    while (start < block.size()) {
        const void* found = std::memchr(block.data() + start, '\n', block.size() - start);
        if (!found) {
            keep(block.substr(start));
            return;
        }
        const std::size_t feed = static_cast<std::size_t>(static_cast<const char*>(found) - block.data());
        const std::string_view part = block.substr(start, feed - start);
        if (overlong_) {
            overlong_ = false;
        } else if (pending_.empty()) {
            consumer_(part);
        } else {
            keep(part);
            if (!overlong_) consumer_(pending_);
            overlong_ = false;
            pending_.clear();
        }
        start = feed + 1;
    }
}

void LineSplitter::finish() {
    if (!overlong_ && !pending_.empty()) consumer_(pending_);
    pending_.clear();
    overlong_ = false;
}

}  // namespace zelt::health

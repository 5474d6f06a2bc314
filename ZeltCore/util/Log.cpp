#include "ZeltCore/util/Log.hpp"

#include <mutex>
#include <utility>

namespace zelt::log {
namespace {

struct Hook {
    std::mutex lock;
    Sink sink;
};

// Never destroyed, so a thread still writing while the program ends finds it intact.
Hook& hook() {
    static Hook* const shared = new Hook;
    return *shared;
}

void deliver(std::string_view line, Audience audience) {
    Hook& h = hook();
    std::lock_guard guard(h.lock);
    if (!h.sink) return;
    try {
        h.sink(line, audience);
    } catch (...) {
        // A note that cannot be delivered must not fail the work that noted it.
    }
}

}  // namespace

void setSink(Sink sink) {
    Hook& h = hook();
    Sink replaced;
    {
        std::lock_guard guard(h.lock);
        replaced = std::exchange(h.sink, std::move(sink));
    }
    // What the old sink holds is let go outside the lock.
}

void write(std::string_view line) { deliver(line, Audience::shown); }

void writeLibraryText(std::string_view line) { deliver(line, Audience::fileOnly); }

}  // namespace zelt::log

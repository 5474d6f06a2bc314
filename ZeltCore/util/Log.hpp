#pragma once

// The core's one outlet for notes that are neither a result nor an error, such as a file the
// scan passed over or a page file left out of the index. The core never writes to stderr;
// what it notes goes to the sink the application sets (its activity log), and nowhere while
// no sink is set.
//
// Threads: `setSink` and `write` may be called from any thread. Sink calls are serialised:
// the sink runs on the writing thread under the hook's lock, so it never runs twice at once,
// and once `setSink` has returned the sink it replaced is neither running nor called again.
// A sink must therefore be quick (hand the line on, for example to an event loop) and must
// not write to this log or set a sink itself.

#include <functional>
#include <string_view>

namespace zelt::log {

using Sink = std::function<void(std::string_view line)>;

// Puts `sink` in place of the current one; an empty sink discards every line.
void setSink(Sink sink);

// Hands one line to the sink; what the sink throws is dropped.
void write(std::string_view line);

}  // namespace zelt::log

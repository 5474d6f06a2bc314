#pragma once

// The core's one outlet for notes that are neither a result nor an error, such as a file the
// scan passed over or a page file left out of the index. The core never writes to stderr;
// what it notes goes to the sink the application sets (its activity log and log file), and
// nowhere while no sink is set. A note that carries a library's own words (libcurl's,
// OpenSSL's, SQLite's message and statement) is written with `writeLibraryText`: it helps to
// find a cause but is not ours to show, so the application keeps it in its log file alone.
//
// Threads: `setSink`, `write` and `writeLibraryText` may be called from any thread. Sink calls are serialised:
// the sink runs on the writing thread under the hook's lock, so it never runs twice at once,
// and once `setSink` has returned the sink it replaced is neither running nor called again.
// A sink must therefore be quick (hand the line on, for example to an event loop) and must
// not write to this log or set a sink itself.

#include <functional>
#include <string_view>

namespace zelt::log {

// Who a line is for: the user (shown), or whoever reads the log file (a library's text).
enum class Audience { shown, fileOnly };
using Sink = std::function<void(std::string_view line, Audience audience)>;

// Puts `sink` in place of the current one; an empty sink discards every line.
void setSink(Sink sink);

// Hands one line in our words to the sink; what the sink throws is dropped.
void write(std::string_view line);
// Hands one line that carries a library's own text to the sink, for the log file alone.
void writeLibraryText(std::string_view line);

}  // namespace zelt::log

#pragma once

// A reader of the kind the screens use beside a long write: a read-only library whose
// connection runs "PRAGMA query_only = ON;" (as the screens' pool opens them), asking the
// documents and the measurements view alternately, one query every 100 ms, on a thread of its
// own. It notes how long its slowest query took, waits on the writer's locks included, and how
// many failed ("database is locked" after the busy time-out, for one).
//
// Threads: made, stopped and destroyed on one thread; the reading thread owns its connection,
// and hands its figures over when `stop` joins it.

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <thread>

namespace zelt {
class LibraryPaths;
}

namespace zelt::bench {

struct ReaderFigures {
    double slowestSeconds = 0;
    std::int64_t failed = 0;
    std::int64_t queries = 0;
    std::string firstFailure;

    // Adds the figures of another run.
    void add(const ReaderFigures& other);
    // "reader: slowest 12 ms, failed 0 of 491"
    std::string line() const;
};

class ReaderBeside final {
public:
    // Opens the library read-only and starts asking; the database must exist.
    explicit ReaderBeside(const LibraryPaths& paths, std::chrono::milliseconds every = std::chrono::milliseconds(100));
    ~ReaderBeside();
    ReaderBeside(const ReaderBeside&) = delete;
    ReaderBeside& operator=(const ReaderBeside&) = delete;

    // Ends the asking (the query running ends first) and gives the figures.
    ReaderFigures stop();

private:
    ReaderFigures figures_;
    std::jthread thread_;
};

}  // namespace zelt::bench

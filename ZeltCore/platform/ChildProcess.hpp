#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace zelt {

// Runs a program and collects its standard output, with a time limit, an output limit and the
// user's Stop: a child that hangs or floods is killed and never blocks the caller for longer
// than the limit (plus a moment). Standard input and standard error are /dev/null.
class ChildProcess final {
public:
    struct Limits {
        std::chrono::milliseconds time{60'000};
        std::size_t outputBytes = 64 * 1024 * 1024;
    };

    enum class Outcome {
        exited,       // the program ended by itself; see exitStatus
        signalled,    // the program was ended by a signal it did not get from us
        timedOut,     // killed at the time limit
        tooMuchOutput,// killed when its output passed the limit
        cancelled,    // killed because Stop was requested
    };

    struct Result {
        Outcome outcome = Outcome::exited;
        int exitStatus = -1;   // meaningful for `exited`
        std::string output;    // what was read before the end (or the kill)
    };

    // Throws std::system_error when the program cannot be started (for example ENOENT when
    // it does not exist or is not executable).
    static Result run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const Limits& limits, std::stop_token stop = {});

    // The program's full path when `name` is found executable on PATH; empty otherwise.
    static std::filesystem::path findOnPath(const std::string& name);
};

}  // namespace zelt

#pragma once

// What the plain timing programs share: their options, a stopwatch and a random sequence that
// is the same on every machine.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <unistd.h>

#include "ZeltCore/util/Numbers.hpp"
#include "bench/Alternation.hpp"

namespace zelt::bench {

struct RunOptions {
    std::int64_t bytes = 0;
    std::filesystem::path parent;
    int pairs = minimumPairs;
};

// "--bytes B", "--dir FOLDER" and "--pairs P" (runs of each side beside its anchor, at least
// minimumPairs); the folder defaults to $TMPDIR, else /tmp.
inline RunOptions parseRunOptions(int argc, char** argv, std::int64_t defaultBytes) {
    RunOptions options{defaultBytes, {}, minimumPairs};
    const char* tmp = std::getenv("TMPDIR");
    options.parent = tmp && *tmp ? tmp : "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--bytes") options.bytes = numbers::parseInteger(argv[i + 1]).value_or(options.bytes);
        if (flag == "--dir") options.parent = argv[i + 1];
        if (flag == "--pairs") {
            options.pairs = std::max(minimumPairs, static_cast<int>(numbers::parseInteger(argv[i + 1]).value_or(0)));
        }
    }
    return options;
}

inline double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A new folder "<prefix>XXXXXX" inside the options' folder, removed with everything in it when
// this goes; empty (after saying why on stderr) when it cannot be made.
struct WorkFolder {
    std::optional<std::filesystem::path> path;
    WorkFolder(const RunOptions& options, const std::string& prefix) {
        std::string pattern = (options.parent / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path = pattern;
        else std::perror("mkdtemp");
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        if (path) std::filesystem::remove_all(*path, ignored);
    }
};

// xorshift64.
struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1)); }
    // Random bytes from `from` to the last whole eight bytes.
    void fill(std::string& bytes, std::size_t from) {
        for (std::size_t i = from; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t word = next();
            std::memcpy(bytes.data() + i, &word, 8);
        }
    }
};

}  // namespace zelt::bench

#pragma once

#include <cstdint>

namespace zelt {

// Token counts of one or more model requests; a document's run adds up its requests.
struct TokenUsage {
    std::int64_t input = 0;
    std::int64_t output = 0;

    TokenUsage& operator+=(const TokenUsage& other) {
        input += other.input;
        output += other.output;
        return *this;
    }
    friend TokenUsage operator+(TokenUsage a, const TokenUsage& b) { return a += b; }
    bool operator==(const TokenUsage&) const = default;
};

}  // namespace zelt

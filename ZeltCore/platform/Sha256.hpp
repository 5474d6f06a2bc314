#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zelt {

// SHA-256 over bytes that arrive in blocks (OpenSSL). Not for use by two threads at once.
class Sha256 final {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // 64 lower-case hexadecimal digits; the hasher starts over afterwards.
    std::string finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelt

#pragma once

// A folder that refuses every change of its entries, even to the superuser: the way a test
// run as root meets a folder it cannot write.

#include <filesystem>

namespace zelt::test {

// Sets or clears the immutable flag of `folder`. False when the file system or the process
// cannot do it.
bool setImmutable(const std::filesystem::path& folder, bool on);

// Immutable while it lives, when it could be made so (`held`).
class ImmutableFolder final {
public:
    explicit ImmutableFolder(std::filesystem::path folder) : folder_(std::move(folder)), held_(setImmutable(folder_, true)) {}
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    ~ImmutableFolder() {
        if (held_) setImmutable(folder_, false);
    }
    bool held() const { return held_; }

private:
    std::filesystem::path folder_;
    bool held_ = false;
};

}  // namespace zelt::test

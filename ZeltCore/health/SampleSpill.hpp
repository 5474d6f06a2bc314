#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ZeltCore/health/SampleRow.hpp"

namespace zelt::health {

struct ImportState;

// Sample rows set aside while an export is read, so that memory stays small however many
// readings an export holds: an unnamed file in the library's own data folder (created 0600 and
// unlinked at once, so nothing is left behind, not even after a crash). Written in reading
// order, then read back once in the same order. Used by one thread.
class SampleSpill final {
public:
    // The folder must exist. Throws std::filesystem::filesystem_error.
    explicit SampleSpill(const std::filesystem::path& folder);
    ~SampleSpill();
    SampleSpill(const SampleSpill&) = delete;
    SampleSpill& operator=(const SampleSpill&) = delete;

    // Throws std::filesystem::filesystem_error when the disk refuses.
    void write(const SampleRow& row);
    std::size_t size() const { return written_; }

    // Starts reading from the first row written.
    void rewind();
    // The next row, its repeated texts interned in `state`; false after the last.
    bool read(SampleRow& row, ImportState& state);

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path folder_;
    std::size_t written_ = 0;
    std::string text_;  // reused while reading
};

}  // namespace zelt::health

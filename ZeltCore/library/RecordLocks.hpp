#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace zelt {

// Keeps the writers of one library's record files from overwriting each other. Every
// read-modify-write of a "record.json" runs under `writing`; a processing run marks its document
// for its whole length, and the folder scan and the page-count refresh leave a marked record
// alone (the next scan catches up). Shared between threads; all members lock internally.
class RecordLocks final {
public:
    // Held while a record is read, changed and written back.
    std::unique_lock<std::recursive_mutex> writing() { return std::unique_lock(writing_); }

    void beginProcessing(std::string_view id);
    void endProcessing(std::string_view id);
    bool isProcessing(std::string_view id) const;

private:
    std::recursive_mutex writing_;
    mutable std::mutex markLock_;
    std::multiset<std::string, std::less<>> processing_;
};

}  // namespace zelt

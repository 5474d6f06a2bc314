#pragma once

// What the dashboard's attention banner says: which of its three cases applies, its icon,
// message and buttons. A pure function of the model's processing counts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Shared/ProcessNow.hpp"

namespace zeltara::dashboard {

struct PendingCounts {
    std::int64_t processable = 0;  // "new", "failed" or "processing"
    std::int64_t locked = 0;
    std::int64_t pages = 0;  // of the processable documents
    std::int64_t healthExports = 0;
    std::int64_t uncounted = 0;  // processable documents without a count of their pages

    std::int64_t total() const { return processable + locked + healthExports; }
};

enum class BannerButton { review, processNow, enterPasswords };

struct AttentionBanner {
    enum class Case { documents, locked, healthExport };

    Case kind = Case::documents;
    std::string icon;
    std::string message;
    std::vector<BannerButton> buttons;

    bool operator==(const AttentionBanner&) const = default;
};

// None while nothing waits.
std::optional<AttentionBanner> attentionBanner(const PendingCounts& counts);

std::string buttonTitle(BannerButton button);

// "Process Now" needs a key and no run in progress.
bool processNowEnabled(bool isProcessing, bool hasAPIKey);
// Why "Process Now" is off, said beside it (the document pane says the same).
using zeltara::processNowBlocked;

}  // namespace zeltara::dashboard

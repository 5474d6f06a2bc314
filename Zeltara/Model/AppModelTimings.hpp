#pragma once

#include <chrono>

namespace zeltara {

// The pauses of the model's own routines; tests shorten them.
struct AppModelTimings {
    using ms = std::chrono::milliseconds;
    ms watcher{4000};
    ms snapshotFirstWait{800};
    ms tourStart{3500};
    ms tourGap{700};
    ms prewarmStart{500};
    ms prewarmGap{160};
    ms diskAccessPoll{3000};
    ms grantedNotice{8000};
    ms forcedExit{1200};
    ms backupWait{100};
    ms voiceDemo{1500};
    ms exportSummary{1000};
};

}  // namespace zeltara

/*
 * Turns two flags into one message; a missing key is reported even while a run is active.
 */
#include "Zeltara/Shared/ProcessNow.hpp"

namespace zeltara {

std::optional<std::string> processNowBlocked(bool isProcessing, bool hasAPIKey) {
    if (!hasAPIKey) return "Reading documents needs your OpenAI API key: add it in Settings (Ctrl+,).";
    if (isProcessing) return "Documents are being read now.";
    return std::nullopt;
}

}  // namespace zeltara

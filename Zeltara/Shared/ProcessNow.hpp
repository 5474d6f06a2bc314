#pragma once

#include <optional>
#include <string>

namespace zeltara {

// Why a "Process Now" button is off, said beside it: reading documents needs the API key, and
// one run at a time. Nothing while it is on.
std::optional<std::string> processNowBlocked(bool isProcessing, bool hasAPIKey);

}  // namespace zeltara

/*
 * Reads stored defaults as text or as flags, with the key's own default behind them.
 */
#include "Zeltara/Shared/DefaultsKeys.hpp"

#include "ZeltCore/util/Strings.hpp"

namespace zeltara {

bool isTrueText(std::string_view text) {
    const std::string value = zelt::text::asciiLower(zelt::text::trimCharacters(text, " \t\r\n\v\f"));
    return value == "1" || value == "true" || value == "yes";
}

std::string textOf(const UserDefaults& defaults, const DefaultsKey& key) {
    // A stored empty text still wins over the fallback, and as a flag it reads as false.
    if (auto stored = defaults.string(key.name)) return std::move(*stored);
    return std::string(key.fallback.value_or(""));
}

bool flagOf(const UserDefaults& defaults, const DefaultsKey& key) { return isTrueText(textOf(defaults, key)); }

}  // namespace zeltara

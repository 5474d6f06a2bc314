/*
 * Keeps the attributes of one line as views and decodes a value in place the first time it is
 * asked for. `pairs_` and `decodedValues_` run in parallel, index by index, so they must grow and
 * empty together. Decoding returns the raw view when nothing changes, otherwise a view of a text
 * held in `decoded_`. `clear` has to come before each new line, and it ends the use of views
 * handed out earlier.
 */
#include "ZeltCore/health/Attributes.hpp"

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::health {
namespace {

bool isASCII(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

void Attributes::clear() {
    pairs_.clear();
    decodedValues_.clear();
    // The texts stay in the deque as slots to be used again; only the count of used ones goes back
    // to 0.
    decodedUsed_ = 0;
}

void Attributes::set(std::string_view name, std::string_view rawValue) {
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        if (pairs_[i].first == name) {
            pairs_[i].second = rawValue;
            // The new value is raw again, even if the one it replaces had been read and decoded.
            decodedValues_[i] = false;
            return;
        }
    }
    // The limit `maxPairs` is not tested here: a caller has to ask `full()` before adding.
    pairs_.emplace_back(name, rawValue);
    decodedValues_.push_back(false);
}

std::optional<std::string_view> Attributes::get(std::string_view name) const {
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        if (pairs_[i].first == name) return decodedValue(i);
    }
    return std::nullopt;
}

const std::vector<std::pair<std::string_view, std::string_view>>& Attributes::pairs() const {
    // The returned pairs are seen directly, past `get`, so all values must be decoded before they
    // go out.
    for (std::size_t i = 0; i < pairs_.size(); ++i) decodedValue(i);
    return pairs_;
}

// Copies names and values, so the map may outlive the line and this object.
std::map<std::string, std::string> Attributes::toMap() const {
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : pairs()) map[std::string(key)] = std::string(value);
    return map;
}

std::string_view Attributes::decode(std::string_view raw) const {
    // The cheap ASCII test comes first and spares most plain text the full UTF-8 check.
    const bool plain = isASCII(raw) || text::isValidUTF8(raw);
    if (plain && raw.find('&') == std::string_view::npos) return raw;
    std::string decoded = plain ? std::string(raw) : text::toValidUTF8(raw);
    if (decoded.find('&') != std::string::npos) {
        decoded = text::replaceAll(std::move(decoded), "&lt;", "<");
        decoded = text::replaceAll(std::move(decoded), "&gt;", ">");
        decoded = text::replaceAll(std::move(decoded), "&quot;", "\"");
        decoded = text::replaceAll(std::move(decoded), "&apos;", "'");
        decoded = text::replaceAll(std::move(decoded), "&amp;", "&");
    }
    return keep(std::move(decoded));
}

std::string_view Attributes::decodedValue(std::size_t at) const {
    if (!decodedValues_[at]) {
        pairs_[at].second = decode(pairs_[at].second);
        decodedValues_[at] = true;
    }
    return pairs_[at].second;
}

std::string_view Attributes::keep(std::string text) const {
    if (decodedUsed_ == decoded_.size()) decoded_.emplace_back();
    std::string& slot = decoded_[decodedUsed_++];
    // An earlier view into this slot ends here, which is why slots are reused only after `clear`.
    slot = std::move(text);
    return slot;
}

}  // namespace zelt::health

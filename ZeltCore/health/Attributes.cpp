#include "ZeltCore/health/Attributes.hpp"

namespace zelt::health {

void Attributes::clear() {
    pairs_.clear();
    decodedUsed_ = 0;
}

void Attributes::set(std::string_view name, std::string_view value) {
    for (auto& pair : pairs_) {
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    }
    pairs_.emplace_back(name, value);
}

std::optional<std::string_view> Attributes::get(std::string_view name) const {
    for (const auto& [key, value] : pairs_) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::map<std::string, std::string> Attributes::toMap() const {
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : pairs_) map[std::string(key)] = std::string(value);
    return map;
}

std::string_view Attributes::keep(std::string text) {
    if (decodedUsed_ == decoded_.size()) decoded_.emplace_back();
    std::string& slot = decoded_[decodedUsed_++];
    slot = std::move(text);
    return slot;
}

}  // namespace zelt::health

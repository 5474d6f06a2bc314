#include "Zeltara/Model/LaunchArguments.hpp"

namespace zeltara {

LaunchArguments::LaunchArguments(const std::vector<std::string>& argv) {
    // argv[0] is the program; a key is a word starting with one dash, followed by its value.
    // A last key without a value and words of two dashes are ignored.
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        if (word.empty()) continue;
        if (word[0] != '-') {
            files_.push_back(word);
        } else if (word.size() >= 2 && word[1] != '-' && i + 1 < argv.size()) {
            values_[word.substr(1)] = argv[i + 1];
            ++i;
        }
    }
}

std::optional<std::string> LaunchArguments::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace zeltara

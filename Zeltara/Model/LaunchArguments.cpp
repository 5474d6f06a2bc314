#include "Zeltara/Model/LaunchArguments.hpp"

namespace zeltara {

LaunchArguments::LaunchArguments(const std::vector<std::string>& argv) {
    // argv[0] is the program; a key is a word starting with one dash, followed by its value.
    for (std::size_t i = 1; i + 1 < argv.size(); ++i) {
        const std::string& word = argv[i];
        if (word.size() < 2 || word[0] != '-' || word[1] == '-') continue;
        values_[word.substr(1)] = argv[i + 1];
        ++i;
    }
}

std::optional<std::string> LaunchArguments::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace zeltara

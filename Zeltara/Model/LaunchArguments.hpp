#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeltara {

// The argument domain of the user defaults: "-key value" pairs of the command line; anything
// else is ignored. Read alone where a key must come from the command line only.
class LaunchArguments final {
public:
    LaunchArguments() = default;
    explicit LaunchArguments(const std::vector<std::string>& argv);
    explicit LaunchArguments(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    std::optional<std::string> value(const std::string& key) const;
    bool contains(const std::string& key) const { return values_.count(key) > 0; }
    bool empty() const { return values_.empty(); }
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace zeltara

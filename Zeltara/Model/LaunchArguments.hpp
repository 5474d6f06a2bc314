#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeltara {

// The argument domain of the user defaults: "-key value" pairs of the command line. Words that
// are neither a key nor its value are the files the program was asked to open (the desktop
// passes them). Read alone where a key must come from the command line only.
class LaunchArguments final {
public:
    LaunchArguments() = default;
    explicit LaunchArguments(const std::vector<std::string>& argv);
    explicit LaunchArguments(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    std::optional<std::string> value(const std::string& key) const;
    bool contains(const std::string& key) const { return values_.count(key) > 0; }
    bool empty() const { return values_.empty(); }
    const std::map<std::string, std::string>& values() const { return values_; }
    // In the order given.
    const std::vector<std::string>& files() const { return files_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> files_;
};

}  // namespace zeltara

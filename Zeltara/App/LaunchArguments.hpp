#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeltara {

// Launch arguments are "-key value" pairs; anything else is ignored.
class LaunchArguments final {
public:
    explicit LaunchArguments(const std::vector<std::string>& argv);

    std::optional<std::string> value(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace zeltara

#pragma once

#include <map>
#include <mutex>

#include "Zeltara/Shared/UserDefaults.hpp"

namespace zeltara {

// A user-defaults store that lives only as long as the object.
class InMemoryUserDefaults final : public UserDefaults {
public:
    std::optional<std::string> string(std::string_view key) const override;
    void set(std::string_view key, std::string value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex lock_;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace zeltara

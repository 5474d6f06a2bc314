#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeltara {

// The user-defaults store that screens share (choices, the custom chart period). The
// application backs it with its settings file; tests use InMemoryUserDefaults.
// Implementations serialise access themselves, so one store may be used from any thread.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual void set(std::string_view key, std::string value) = 0;
    virtual void remove(std::string_view key) = 0;
};

}  // namespace zeltara

/*
 * Records a variable's value before its first change and writes the recorded values back on
 * destruction.
 */
#include "tests/support/ScopedEnvironment.hpp"

#include <cstdlib>

namespace zelt::test {

void ScopedEnvironment::remember(const std::string& name) {
    // After two calls of set the saved value is still the one from before the first.
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name.c_str());
    // nullopt marks a variable that was not set, as opposed to an empty one.
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

}  // namespace zelt::test

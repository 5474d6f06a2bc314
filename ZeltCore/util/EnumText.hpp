#pragma once

// Enums kept as their raw texts in files and in the database: each enum's header declares
// `std::string_view toString(Enum)` and a specialisation of `parse`, which reads the text back
// and gives nothing for any other text.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zelt {

template <class Enum>
std::optional<Enum> parse(std::string_view text);

// The one of `values` whose text is `text`: what a `parse` specialisation does.
template <class Enum, std::size_t count>
std::optional<Enum> parseAmong(const std::array<Enum, count>& values, std::string_view text) {
    for (const Enum value : values) {
        if (toString(value) == text) return value;
    }
    return std::nullopt;
}

}  // namespace zelt

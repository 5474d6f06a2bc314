#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zeltara {

// A random (version 4) UUID.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // Canonical text form in upper case, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string text() const;

    bool operator==(const Uuid&) const = default;
    auto operator<=>(const Uuid&) const = default;
};

}  // namespace zeltara

template <>
struct std::hash<zeltara::Uuid> {
    std::size_t operator()(const zeltara::Uuid& uuid) const noexcept;
};

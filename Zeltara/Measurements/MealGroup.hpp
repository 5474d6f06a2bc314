/*
 * Holds a meal group as a small value type around an enum, which converts implicitly from the bare
 * enumerator.
 */
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Zeltara/Shared/Color.hpp"

namespace zeltara {

// The three groups glucose charts are coloured by.
class MealGroup final {
public:
    // These values index the tables in MealGroup.cpp, so the order here and there must agree.
    enum Case { before, after, notStated };

    constexpr MealGroup(Case value) : value_(value) {}
    static std::optional<MealGroup> fromRawValue(std::string_view raw);
    static const std::vector<MealGroup>& allCases();

    Case value() const { return value_; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    Color color() const;

    auto operator<=>(const MealGroup&) const = default;

private:
    Case value_;
};

}  // namespace zeltara

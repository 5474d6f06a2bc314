#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zeltara {

// How a trend chart condenses its readings; screens keep the choice by its raw value.
class Smoothing final {
public:
    enum Case { automatic, raw, weekly, monthly, rolling };

    constexpr Smoothing(Case value) : value_(value) {}
    static std::optional<Smoothing> fromRawValue(std::string_view raw);
    static const std::vector<Smoothing>& allCases();

    Case value() const { return value_; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }

    bool operator==(const Smoothing&) const = default;

private:
    Case value_;
};

}  // namespace zeltara

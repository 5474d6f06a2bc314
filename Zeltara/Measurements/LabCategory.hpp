#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zeltara {

// The groups of the Labs & Vitals list; the raw value is also the title shown.
class LabCategory final {
public:
    enum Case { diabetes, lipids, kidney, liver, blood, vitals, body, heart, urine, other };

    constexpr LabCategory(Case value) : value_(value) {}
    static std::optional<LabCategory> fromRawValue(std::string_view raw);
    static const std::vector<LabCategory>& allCases();

    // The category of a measurement name, by keyword tables.
    static LabCategory of(std::string_view name);

    Case value() const { return value_; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string_view icon() const;

    auto operator<=>(const LabCategory&) const = default;

private:
    Case value_;
};

}  // namespace zeltara

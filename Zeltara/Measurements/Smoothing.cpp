/*
 * Maps each smoothing choice to its stored text and back through one table that is indexed by the
 * enum's value.
 */
#include "Zeltara/Measurements/Smoothing.hpp"

#include <array>

namespace zeltara {
namespace {

// Same order as `Case`: index 2 is `weekly`, so "Weekly average" parses to it and prints from it.
// A case added elsewhere in the enum shifts the meaning of later texts.
constexpr std::array<std::string_view, 5> raws = {"Auto", "Every reading", "Weekly average", "Monthly average",
                                                  "30-day rolling average"};

}  // namespace

std::optional<Smoothing> Smoothing::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < raws.size(); ++i) {
        if (raws[i] == raw) return Smoothing(static_cast<Case>(i));
    }
    return std::nullopt;
}

const std::vector<Smoothing>& Smoothing::allCases() {
    static const std::vector<Smoothing> cases = {automatic, raw, weekly, monthly, rolling};
    return cases;
}

std::string_view Smoothing::rawValue() const { return raws[value_]; }

}  // namespace zeltara

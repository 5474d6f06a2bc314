/*
 * Pure functions without widgets or state, so SliceBrowser can ask them at any time. Indexes count
 * from 0 throughout and become 1-based only in the texts.
 */
#include "Zeltara/Imaging/SliceRules.hpp"

#include <algorithm>
#include <cmath>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::slices {

std::string defaultStackID(const std::vector<zelt::ImageStack>& stacks) {
    for (const auto& stack : stacks) {
        if (stack.files.size() > 10) return stack.id();
    }
    return stacks.empty() ? std::string() : stacks.front().id();
}

const zelt::ImageStack* chosenStack(const std::vector<zelt::ImageStack>& stacks, const std::string& id) {
    for (const auto& stack : stacks) {
        if (stack.id() == id) return &stack;
    }
    return stacks.empty() ? nullptr : &stacks.front();
}

// 240 gives 120, 1 gives 0, and a negative count is treated as 0.
int middleIndex(int count) { return std::max(count, 0) / 2; }

int stepped(int index, int delta, int count) {
    // Needed before the clamp, whose upper bound would be −1 for an empty series, below its lower
    // bound.
    if (count <= 0) return 0;
    return std::clamp(index + delta, 0, count - 1);
}

int dragStep(double translation) {
    const double steps = translation / dragStepPoints;
    // Exactly 8 points is not yet a step; 8.5 is. A move of 80 points still gives 1, as only the
    // direction is passed on.
    if (std::abs(steps) <= 1) return 0;
    return steps > 0 ? 1 : -1;
}

bool isNeighbour(int index, int shown) { return index == shown - 1 || index == shown + 1; }

std::string pickerTitle(const zelt::ImageStack& stack) {
    return stack.displayName() + " · " + zelt::text::counted(std::int64_t(stack.files.size()), "image");
}

// Index 11 of 240 reads "12 / 240".
std::string counterText(int index, int count) {
    return zelt::numbers::integer(index + 1) + " / " + zelt::numbers::integer(count);
}

std::string accessibleName(int index, const zelt::ImageStack* stack) {
    const int count = stack ? int(stack->files.size()) : 0;
    return "Slice " + zelt::numbers::integer(index + 1) + " of " + zelt::numbers::integer(count) + ", " +
           (stack ? stack->displayName() : std::string());
}

}  // namespace zeltara::slices

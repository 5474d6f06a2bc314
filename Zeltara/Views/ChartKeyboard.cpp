/*
 * Turns a keyboard move into an index into the date-ordered points. A base is picked first, the
 * request is applied to it, and one clamp at the end brings the result into the list.
 */
#include "Zeltara/Views/ChartKeyboard.hpp"

#include <algorithm>
#include <limits>

#include "Zeltara/Views/ChartDomains.hpp"

namespace zeltara::trend {

std::optional<std::size_t> stepTarget(const std::vector<ChartSeries>& prepared, const std::vector<ChartHover>& ordered,
                                      std::optional<std::size_t> keyIndex, std::optional<zelt::Date> anchor,
                                      StepRequest request) {
    if (ordered.empty()) return std::nullopt;
    const long long count = static_cast<long long>(ordered.size());
    long long base = count;
    if (keyIndex) {
        base = static_cast<long long>(std::min<std::size_t>(*keyIndex, std::numeric_limits<long long>::max() / 2));
    } else if (anchor) {
        auto best = zelt::Date::duration::max();
        for (long long i = 0; i < count; ++i) {
            const auto d = pointAt(prepared, ordered[i]).date - *anchor;
            const auto distance = d < zelt::Date::duration::zero() ? -d : d;
            // Strictly nearer, so a tie keeps the earlier point: with points on days 1 and 3, an
            // anchor on day 2 starts from day 1.
            if (distance < best) {
                best = distance;
                base = i;
            }
        }
    }
    long long target;
    if (request.to) {
        target = *request.to;
    } else {
        // Saturating, so that an extreme step cannot overflow before the clamp.
        const long long by = std::clamp(request.by.value_or(0), -count - 1, count + 1);
        // With five points and no key or anchor, base 5 and by -1 give index 4.
        target = base + by;
    }
    return static_cast<std::size_t>(std::clamp(target, 0LL, count - 1));
}

}  // namespace zeltara::trend

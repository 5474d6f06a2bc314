#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeltara {

// A printed reference range in numbers, in the unit a chart shows.
struct ReferenceBand {
    struct Bounds {
        std::optional<double> low;
        std::optional<double> high;
        bool operator==(const Bounds&) const = default;
    };

    std::optional<double> low;
    std::optional<double> high;
    std::string caption;
    bool converted = false;

    // A plain interval ("3.5–5.0", "4 to 6") or one-sided bound ("<5", "≥ 60") as numbers;
    // none for any other text. At least one bound is present in a result.
    static std::optional<Bounds> parse(const std::optional<std::string>& text);

    // "3.5–5", "below 200", "above 40", or the empty text.
    std::string text() const;

    bool operator==(const ReferenceBand&) const = default;
};

}  // namespace zeltara

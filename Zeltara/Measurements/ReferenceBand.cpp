/*
 * Reads a printed range into numeric bounds and words bounds for display. Commas and long dashes
 * are unified first, so "3,5–5,0" is matched as "3.5-5.0". Both patterns cover the whole text, so
 * a range followed by a unit or a remark gives none.
 */
#include "Zeltara/Measurements/ReferenceBand.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara {
namespace {

const zelt::text::Regex& intervalPattern() {
    static const zelt::text::Regex pattern(R"(^\d+(\.\d+)?\s*(-|to)\s*\d+(\.\d+)?$)");
    return pattern;
}

const zelt::text::Regex& oneSidedPattern() {
    static const zelt::text::Regex pattern("^(<=|>=|<|>|\u2264|\u2265)\\s*\\d+(\\.\\d+)?$");
    return pattern;
}

// Spaces and tabs around a number are allowed; a line break is not part of a plain range
// (the pattern's "$" also matches before a final line break).
std::optional<double> readNumber(std::string_view text) {
    return zelt::numbers::parseDouble(zelt::text::trimSpacesAndTabs(text));
}

}  // namespace

std::optional<ReferenceBand::Bounds> ReferenceBand::parse(const std::optional<std::string>& original) {
    if (!original) return std::nullopt;
    std::string text = zelt::text::trimSpacesAndTabs(*original);
    if (text.empty()) return std::nullopt;
    text = zelt::text::replaceAll(std::move(text), ",", ".");
    text = zelt::text::replaceAll(std::move(text), "\u2013", "-");
    text = zelt::text::replaceAll(std::move(text), "\u2014", "-");

    if (intervalPattern().search(text)) {
        // Turning "to" into "-" lets one split serve both spellings: "4 to 6" becomes "4 - 6", and
        // readNumber trims the pieces.
        const std::vector<std::string> pieces = zelt::text::split(zelt::text::replaceAll(text, "to", "-"), "-");
        if (pieces.size() == 2) {
            const auto low = readNumber(pieces[0]);
            const auto high = readNumber(pieces[1]);
            // Reversed or equal ends, as in "5-3", fall through and end as none, since the
            // one-sided pattern needs a sign.
            if (low && high && *low < *high) return Bounds{low, high};
        }
    }

    if (oneSidedPattern().search(text)) {
        // The number is what follows the comparison sign and the spaces after it.
        std::size_t signLength = 0;
        // The two-character signs come first; with "<" ahead, "<=5" would leave "=5", which is no
        // number.
        for (std::string_view sign : {"<=", ">=", "<", ">", "\u2264", "\u2265"}) {
            if (std::string_view(text).starts_with(sign)) {
                signLength = sign.size();
                break;
            }
        }
        const auto number = readNumber(std::string_view(text).substr(signLength));
        if (!number) return std::nullopt;
        // Testing "<" also covers "<=". Whether the bound itself is included is not kept: "<5" and
        // "<=5" both give a high of 5.
        if (std::string_view(text).starts_with("<") || std::string_view(text).starts_with("\u2264")) return Bounds{std::nullopt, number};
        return Bounds{number, std::nullopt};
    }
    return std::nullopt;
}

std::string ReferenceBand::text() const {
    if (low && high) return Fmt::number(*low) + "\u2013" + Fmt::number(*high);
    if (high) return "below " + Fmt::number(*high);
    if (low) return "above " + Fmt::number(*low);
    return {};
}

}  // namespace zeltara

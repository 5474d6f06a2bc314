/*
 * Turns text or a file name into an ISO date string, or into nothing when no date is recognised.
 * Both entry points try their patterns from the most precise to the least, so a bare year is
 * returned only after fuller forms have failed. They share no changing state: the regexes are
 * static constants, built on first use.
 */
#include "ZeltCore/library/DateParsing.hpp"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::DateParsing {
namespace {

using text::Regex;

bool plausibleYear(std::string_view match) {
    if (match.size() < 4) return false;
    const auto year = numbers::parseInteger(match.substr(0, 4));
    return year && *year >= 1900 && *year <= 2100;
}

std::string_view withoutExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

// "Mar 5 2024" in en_US_POSIX; strict, so "Feb 30" does not roll over into March.
std::optional<std::string> parseWrittenDate(const std::string& written) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8("MMM d yyyy"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return std::nullopt;
    format.setLenient(false);
    // detectHostTimeZone hands over ownership, while setTimeZone copies the zone, so freeing it
    // here is fine.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    format.setTimeZone(*zone);
    const UDate date = format.parse(icu::UnicodeString::fromUTF8(written), status);
    if (U_FAILURE(status)) return std::nullopt;

    return ISO::day(Instant(std::chrono::milliseconds(static_cast<std::int64_t>(date))));
}

}  // namespace

std::optional<std::string> normalize(std::string_view input) {
    // Only the full date lacks a closing anchor: "2024-03-15T08:30" gives "2024-03-15", while
    // "2024-03 final" matches nothing.
    static const Regex patterns[] = {Regex(R"(^\d{4}-\d{2}-\d{2})"), Regex(R"(^\d{4}-\d{2}$)"), Regex(R"(^\d{4}$)")};
    // Every space separator (no-break and thin spaces too) and the tab; line breaks stay.
    const std::string text = std::string(text::trimBlanks(input));
    for (const Regex& pattern : patterns) {
        const auto match = pattern.firstMatch(text);
        if (match && plausibleYear(match->group(0))) return match->group(0);
    }
    return std::nullopt;
}

std::optional<std::string> fromFilename(std::string_view name) {
    // The second hyphen is optional, so "2023-0412" reads as 2023-04-12; the lookarounds refuse a
    // match cut out of a longer run of digits.
    static const Regex numeric(R"((?<!\d)((?:19|20)\d{2})-(\d{2})-?(\d{2})(?!\d))");
    static const Regex written(R"(([A-Z][a-z]{2}) (\d{1,2}), ((?:19|20)\d{2}))");
    static const Regex yearAlone(R"((?:^|[^0-9A-Za-z])((?:19|20)\d{2})(?=$|[^0-9A-Za-z]))");

    const std::string_view stem = withoutExtension(name);

    if (const auto match = numeric.firstMatch(stem)) {
        const auto month = numbers::parseInteger(match->group(2));
        const auto day = numbers::parseInteger(match->group(3));
        // An impossible month or day falls through to the later patterns: "2023-1345.pdf" still
        // yields "2023".
        if (month && day && *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31) {
            return match->group(1) + "-" + match->group(2) + "-" + match->group(3);
        }
    }
    if (const auto match = written.firstMatch(stem)) {
        // The comma is dropped to fit the "MMM d yyyy" format. "Feb 30, 2024" fails the strict
        // parse and ends as "2024" below.
        if (auto day = parseWrittenDate(match->group(1) + " " + match->group(2) + " " + match->group(3))) return day;
    }
    if (const auto match = yearAlone.firstMatch(stem)) return match->group(1);
    return std::nullopt;
}

}  // namespace zelt::DateParsing

/*
 * Turns stored values into the text shown on screen: numbers, units, dates, language names and
 * Apple Health metadata. The measured, signed and axis forms round first and then go through
 * `number`, which chooses between a whole and a two-decimal form and hands the result to `grouped`
 * for the thousands spaces. Dates are cut to their day and split at the hyphens, and a text that
 * does not fit the expected shape is given back as it came. Nothing here keeps state beyond a
 * constant table of names.
 */
#include "Zeltara/Shared/Fmt.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara {
namespace {

constexpr std::string_view minusSign = "\u2212";
constexpr std::string_view narrowSpace = "\u202F";

// printf("%.2f") without the locale: correctly rounded from the binary value.
std::string twoDecimals(double value) {
    // The longest finite double has 309 digits before the point; with sign, point and two decimals
    // that is 313 characters, so the conversion cannot run out of room.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

// A stored date is a day, possibly followed by a time ("2024-03-05T07:30"); only the day is
// a date's parts.
std::string dayPart(const std::string& text) {
    // A text that begins with “T” is kept whole, so the day part is not cut down to nothing.
    const auto t = text.find('T');
    return t == std::string::npos || t == 0 ? text : text.substr(0, t);
}

// Gives a JSON value one text form, so a caller can compare with "1" whether the file held the
// string, the number or true. Arrays and objects are dumped on one line, with invalid UTF-8
// replaced instead of throwing.
std::string plainText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "1" : "0";
        case nlohmann::json::value_t::number_integer:
            return zelt::numbers::integer(value.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
            return zelt::numbers::shortestTrimmed(value.get<double>());
        case nlohmann::json::value_t::null:
            return {};
        default:
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

// The range is checked before the cast narrows the value; on failure `out` is left as it was.
bool digitsOnly(std::string_view text, int& out) {
    const auto parsed = zelt::numbers::parseInteger(text);
    if (!parsed || *parsed < INT32_MIN || *parsed > INT32_MAX) return false;
    out = static_cast<int>(*parsed);
    return true;
}

}  // namespace

const std::map<std::string, std::string>& Fmt::languageNames() {
    static const std::map<std::string, std::string> names = {
        {"sk", "Slovak"}, {"en", "English"}, {"cs", "Czech"}, {"de", "German"}, {"hu", "Hungarian"}};
    return names;
}

std::string Fmt::number(double value) {
    std::string text;
    // The bound keeps the cast within 64 bits. Infinity fails it and NaN fails the equality, so
    // both take the other branch.
    if (value == std::round(value) && std::fabs(value) < 1e12) {
        text = zelt::numbers::integer(static_cast<std::int64_t>(value));
    } else {
        text = twoDecimals(value);
        // "\.?0+$": drop trailing zeros of the fraction and then a bare point.
        if (text.find('.') != std::string::npos) {
            // The point itself ends the search, so a position is always found. “12.50” becomes
            // “12.5”; 3.001 arrives as “3.00”, is cut to “3.” and then loses the point.
            const auto last = text.find_last_not_of('0');
            if (last != text.size() - 1) {
                text.resize(last + 1);
                if (text.back() == '.') text.pop_back();
            }
        }
    }
    return grouped(text);
}

// None means the unit has no rule of its own; the callers here then use two decimals.
std::optional<int> Fmt::unitDecimals(std::string_view unit) {
    static constexpr std::string_view whole[] = {"steps", "step", "count", "flights", "flight", "bpm", "count/min"};
    for (const std::string_view one : whole) {
        if (unit == one) return 0;
    }
    return std::nullopt;
}

std::string Fmt::measured(double value, std::string_view unit) {
    return number(zelt::numbers::roundHalfAway(value, unitDecimals(unit).value_or(2)));
}

// Rounds to the unit's decimals before the sign is chosen: a difference of -0.4 bpm becomes zero
// and shows as “±0”.
std::string Fmt::signedMeasured(double difference, std::string_view unit) {
    return signedText(zelt::numbers::roundHalfAway(difference, unitDecimals(unit).value_or(2)));
}

std::string Fmt::counted(std::int64_t count, std::string_view singular, std::string_view plural) {
    return zelt::text::counted(grouped(zelt::numbers::integer(count)), count, singular, plural);
}

// Begins with a space so that it can follow a label directly. When some documents are uncounted
// the number is only a lower bound, and a lower bound of zero is left out as it says nothing.
std::string Fmt::pagesWaiting(std::int64_t pages, std::int64_t uncounted) {
    if (uncounted == 0) return " (" + zelt::text::counted(pages, "page") + ")";
    if (pages == 0) return "";
    return " (at least " + zelt::text::counted(pages, "page") + ")";
}

// Groups only the integer part, counted from its right end, and puts the sign and fraction back
// untouched. Fewer than four characters, or any that is not numeric, as in “1e15”, return the text
// unchanged.
std::string Fmt::grouped(std::string_view text) {
    std::string_view rest = text;
    std::string sign;
    if (std::string_view(rest).starts_with("-")) {
        sign = "-";
    } else if (std::string_view(rest).starts_with(minusSign)) {
        sign = std::string(minusSign);
    }
    // The length is in bytes, which matters for the typographic minus: it takes three in UTF-8.
    rest.remove_prefix(sign.size());

    const auto point = rest.find('.');
    const std::string_view integerPart = rest.substr(0, point);

    // Counted as code points, not bytes, so digits of other scripts are grouped correctly too.
    const icu::UnicodeString digits =
        icu::UnicodeString::fromUTF8(icu::StringPiece(integerPart.data(), static_cast<int32_t>(integerPart.size())));
    std::vector<UChar32> characters;
    for (int32_t i = 0; i < digits.length(); i = digits.moveIndex32(i, 1)) characters.push_back(digits.char32At(i));
    if (characters.size() < 4) return std::string(text);
    for (UChar32 c : characters) {
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) return std::string(text);
    }

    std::string out = sign;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::size_t remaining = characters.size() - i;
        // For “1234567” a space goes in where 6 and then 3 digits remain: “1 234 567”. The check
        // on `i` prevents a leading space when the length is a multiple of three.
        if (i > 0 && remaining % 3 == 0) out += narrowSpace;
        icu::UnicodeString(characters[i]).toUTF8String(out);
    }
    if (point != std::string_view::npos) {
        out += '.';
        out += rest.substr(point + 1);
    }
    return out;
}

std::string Fmt::signedText(double value) {
    // The sign comes from the rounded value, so -0.004 shows as “±0” rather than as a negative
    // zero.
    const double rounded = zelt::numbers::roundHalfAway(value, 2);
    std::string sign = rounded > 0 ? "+" : rounded < 0 ? std::string(minusSign) : "\u00B1";
    return sign + number(std::fabs(rounded));
}

std::string Fmt::axis(double value) {
    if (std::fabs(value) < 10000) return number(zelt::numbers::roundHalfAway(value, 3));
    // Dividing by 100, rounding and dividing by 10 leaves one decimal of thousands: 12340 becomes
    // 123, then “12.3K”.
    return number(std::round(value / 100) / 10) + "K";
}

// Two parts are a month and a year, three a full day; a year alone falls through to the end
// unchanged. The month is checked before its name is looked up, and a bad one returns the whole
// stored text.
std::string Fmt::date(const std::optional<std::string>& text) {
    if (!text || text->empty()) return "Undated";
    const std::vector<std::string> parts = zelt::text::split(dayPart(*text), "-");
    int month = 0;
    if (parts.size() == 2) {
        if (!digitsOnly(parts[1], month) || month < 1 || month > 12) return *text;
        return std::string(zelt::calendar::monthAbbreviation(month)) + " " + parts[0];
    }
    if (parts.size() == 3) {
        if (!digitsOnly(parts[1], month) || month < 1 || month > 12) return *text;
        int day = 0;
        if (!digitsOnly(parts[2], day)) day = 0;
        return zelt::numbers::integer(day) + " " + std::string(zelt::calendar::monthAbbreviation(month)) + " " +
               parts[0];
    }
    return *text;
}

std::string Fmt::dateTime(const std::optional<std::string>& text) {
    std::string shown = date(text);
    // Characters 0 to 9 are the day, 10 is the “T” and 11 to 15 the time, so 16 is the least
    // length that holds hours and minutes. Seconds and a zone are dropped.
    if (text && text->size() >= 16 && (*text)[10] == 'T') shown += ", " + text->substr(11, 5);
    return shown;
}

std::optional<zelt::Date> Fmt::chartDate(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return zelt::calendar::partialDay(*text);
}

std::string Fmt::unit(const std::optional<std::string>& unit, std::string_view type) {
    const std::string u = unit.value_or("");
    // A bare count gets its word from the record type; for other types it has no unit to show.
    if (u == "count") {
        if (zelt::text::contains(type, "StepCount")) return "steps";
        if (zelt::text::contains(type, "Flights")) return "flights";
        return "";
    }
    if (u == "count/min") return "bpm";
    if (u == "hr") return "h";
    return u;
}

std::optional<std::string> Fmt::healthContext(const std::optional<std::string>& metadata) {
    if (!metadata || !zelt::text::isValidUTF8(*metadata)) return std::nullopt;
    // Metadata comes from an imported file: nesting too deep to dump safely reads as no JSON.
    const auto parsed = zelt::tryParseBoundedJSON(*metadata);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const nlohmann::json& json = *parsed;
    const auto read = [&](const char* key) -> std::optional<std::string> {
        const auto found = json.find(key);
        if (found == json.end()) return std::nullopt;
        return plainText(*found);
    };

    std::vector<std::string> parts;
    // A missing key reads as empty and matches neither code, so it adds no part.
    const std::string meal = read("HKBloodGlucoseMealTime").value_or("");
    if (meal == "1") parts.emplace_back("before meal");
    if (meal == "2") parts.emplace_back("after meal");
    if (read("HKWasUserEntered").value_or("") == "1") parts.emplace_back("entered manually");
    // Unlike the keys above, an unknown code is still shown, with its raw value.
    if (const auto vo2 = read("HKVO2MaxTestType")) {
        parts.push_back(*vo2 == "2" ? std::string("estimated from workouts") : "test type " + *vo2);
    }

    // With no parts the joined text is blank and the result is none. Only the first letter of the
    // whole is raised: “Before meal · entered manually”.
    const auto text = zelt::text::nilIfBlank(zelt::text::join(parts, " \u00B7 "));
    if (!text) return std::nullopt;
    return zelt::text::upperFirst(*text);
}

std::string Fmt::language(const std::optional<std::string>& code) {
    if (!code) return "\u2014";
    const auto& names = languageNames();
    const auto found = names.find(*code);
    if (found != names.end()) return found->second;
    // A code outside the table is shown in capitals: “pl” becomes “PL”.
    return zelt::text::upper(*code);
}

}  // namespace zeltara

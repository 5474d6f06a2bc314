#include "ZeltCore/tableimport/TableImportValues.hpp"

#include <unicode/uchar.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ZeltCore/library/DateParsing.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::TableImport {
namespace {

using Spreadsheet::Cell;

// The lower-cased, trimmed header, with the tests the rules apply to it.
class Header final {
public:
    explicit Header(std::string_view header) : text_(text::nfc(text::trim(text::lower(header)))) {
        words_ = text::splitRuns(text_, [](char32_t c) { return text::isLetter(c) || text::isNumber(c); });
    }

    bool empty() const { return text_.empty(); }
    // Contains any of the (lower-case, composed) parts.
    bool has(std::initializer_list<std::string_view> parts) const {
        for (std::string_view part : parts) {
            if (text_.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // One of the runs of letters and digits is exactly `word`.
    bool word(std::string_view word) const {
        for (const std::string& run : words_) {
            if (run == word) return true;
        }
        return false;
    }

private:
    std::string text_;
    std::vector<std::string> words_;
};

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t daysInMonth(std::int64_t year, std::int64_t month) {
    static constexpr std::int64_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Only days that exist: 31.2.2024 is no day, 29.2.2024 is.
std::optional<std::string> validDay(std::int64_t year, std::int64_t month, std::int64_t day) {
    if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > daysInMonth(year, month)) return std::nullopt;
    return ISO::dayText(year, month, day);
}

// Days, times and values are written in ASCII digits. A digit of another script is not read,
// and a match that touches one is no match: "\u0665:59" is no time, and "72\u0665" is not 72.
constexpr std::string_view otherDigit = R"([\p{Nd}--[0-9]])";

std::string notFollowedByOtherDigit(std::string_view pattern) {
    return std::string(pattern) + "(?!" + std::string(otherDigit) + ")";
}

std::string notBesideOtherDigit(std::string_view pattern) {
    return "(?<!" + std::string(otherDigit) + ")" + notFollowedByOtherDigit(pattern);
}

// Whether the text begins with a decimal digit of any script.
bool startsWithDigit(std::string_view text) {
    bool digit = false;
    text::forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        digit = c >= 0 && u_isdigit(c);
        return false;
    });
    return digit;
}

// The runs of ASCII digits of a matched date, as numbers.
std::vector<std::int64_t> numbersIn(std::string_view match) {
    std::vector<std::int64_t> result;
    for (const std::string& run : text::splitRuns(match, [](char32_t c) { return c >= U'0' && c <= U'9'; })) {
        const auto value = numbers::parseInteger(run);
        if (!value) return {};
        result.push_back(*value);
    }
    return result;
}

}  // namespace

Role role(std::string_view header) {
    const Header h(header);
    if (h.empty()) return {};
    if (h.has({"date", "d\u00E1tum", "datum", "day", "de\u0148"}) || h.word("den")) return {"date", ""};
    if (h.has({"time", "\u010Das"}) || h.word("cas") || h.word("hour")) return {"time", ""};
    if (h.has({"note", "pozn", "comment"})) return {"note", ""};
    if (h.has({"systol"}) || h.word("sys") || h.word("sbp")) return {"Blood pressure systolic", "mmHg"};
    if (h.has({"diastol"}) || h.word("dia") || h.word("dbp")) return {"Blood pressure diastolic", "mmHg"};
    if (h.has({"blood pressure", "tlak"}) || h.word("bp")) return {"blood pressure", "mmHg"};
    if (h.has({"pulse", "pulz", "heart"}) || (h.has({"tep"}) && !h.has({"teplot"})) || h.word("hr") || h.word("bpm")) {
        return {"Heart rate", "bpm"};
    }
    if (h.word("hb")) return {"hb?", ""};
    if (h.has({"hemoglob", "haemoglob"}) || h.word("hgb")) return {"Hemoglobin", h.has({"g/l"}) ? "g/L" : "g/dL"};
    if (h.has({"weight", "v\u00E1ha", "vaha", "hmotnos"})) return {"Weight", h.has({"lb"}) ? "lb" : "kg"};
    if (h.has({"glucose", "gluk\u00F3z", "glukoz", "glyk", "cukor", "sugar"})) {
        return {"Glucose", h.has({"mg"}) ? "mg/dL" : "mmol/L"};
    }
    if (h.has({"temp", "teplot"})) return {"Temperature", h.has({"\u00B0f"}) || h.word("f") ? "\u00B0F" : "\u00B0C"};
    if (h.has({"spo2", "oxygen", "satur\u00E1", "satura"})) return {"SpO2", "%"};
    return {};
}

std::optional<std::string> textDay(std::string_view text) {
    if (const auto iso = DateParsing::normalize(text); iso && iso->size() == 10) {
        const auto year = numbers::parseInteger(iso->substr(0, 4));
        const auto month = numbers::parseInteger(iso->substr(5, 2));
        const auto day = numbers::parseInteger(iso->substr(8, 2));
        if (!year || !month || !day) return std::nullopt;
        return validDay(*year, *month, *day);
    }
    static const text::Regex dotted(notFollowedByOtherDigit(R"(^[0-9]{1,2}\.\s?[0-9]{1,2}\.\s?[0-9]{4})"));
    static const text::Regex slashed(notFollowedByOtherDigit(R"(^[0-9]{1,2}/[0-9]{1,2}/[0-9]{4})"));
    if (const auto match = dotted.firstMatch(text)) {
        const auto parts = numbersIn(match->group(0));
        if (parts.size() != 3) return std::nullopt;
        return validDay(parts[2], parts[1], parts[0]);
    }
    if (const auto match = slashed.firstMatch(text)) {
        const auto parts = numbersIn(match->group(0));
        if (parts.size() != 3) return std::nullopt;
        // Month first, unless only the day-first reading is possible.
        if (parts[0] >= 13 && parts[1] <= 12) return validDay(parts[2], parts[1], parts[0]);
        return validDay(parts[2], parts[0], parts[1]);
    }
    return std::nullopt;
}

std::optional<std::string> timeIn(std::string_view text, bool atWordStart) {
    static const text::Regex startingWord(notBesideOtherDigit(R"(\b([01]?[0-9]|2[0-3]):[0-5][0-9])"));
    static const text::Regex anywhere(notBesideOtherDigit(R"(([01]?[0-9]|2[0-3]):[0-5][0-9])"));
    const auto match = (atWordStart ? startingWord : anywhere).firstMatch(text);
    if (!match) return std::nullopt;
    std::string time = match->group(0);
    if (text::graphemeCount(time) == 4) time.insert(0, "0");  // 8:05 is 08:05
    return time;
}

std::optional<DayAndTime> day(const Cell& cell) {
    if (cell.kind() == Cell::Kind::text) {
        const std::string_view trimmed = text::trimBlanks(std::get<std::string>(cell.value));
        if (trimmed.empty()) return std::nullopt;
        auto found = textDay(trimmed);
        if (!found) return std::nullopt;
        return DayAndTime{*found, timeIn(trimmed, true)};
    }
    if (cell.kind() == Cell::Kind::date) {
        const std::string iso = cell.string();
        if (iso.size() < 16) return std::nullopt;  // an instant no calendar holds
        std::optional<std::string> time = iso.substr(11, 5);
        if (*time == "00:00") time.reset();
        return DayAndTime{iso.substr(0, 10), time};
    }
    return std::nullopt;
}

std::optional<ValueAndUnit> number(const Cell& cell) {
    if (cell.kind() == Cell::Kind::number) {
        const double value = std::get<double>(cell.value);
        if (!std::isfinite(value)) return std::nullopt;
        return ValueAndUnit{value, ""};
    }
    if (cell.kind() != Cell::Kind::text) return std::nullopt;
    const std::string text = text::replaceAll(std::string(text::trimBlanks(std::get<std::string>(cell.value))), ",", ".");
    static const text::Regex leading(R"(^-?[0-9]+(\.[0-9]+)?)");
    const auto match = leading.firstMatch(text);
    if (!match) return std::nullopt;
    const auto value = numbers::parseDouble(match->group(0));
    if (!value || !std::isfinite(*value)) return std::nullopt;
    const std::string_view after = std::string_view(text).substr(match->end());
    // A second separator followed by digits ("1,234.5", "1.234,5") is a thousands separator:
    // which one is the decimal point cannot be told, so the cell is not understood.
    if (after.starts_with('.') && startsWithDigit(after.substr(1))) return std::nullopt;
    std::string unit(text::trimBlanks(after));
    // Digits after a space ("1 234,5") are a grouped number, and digits of another script
    // ("72\u0665") are no unit.
    if (startsWithDigit(unit)) return std::nullopt;
    return ValueAndUnit{*value, std::move(unit)};
}

}  // namespace zelt::TableImport

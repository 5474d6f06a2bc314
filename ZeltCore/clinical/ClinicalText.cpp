#include "ZeltCore/clinical/ClinicalText.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <climits>

#include "ZeltCore/util/Text.hpp"

namespace zelt::Clinical::detail {
namespace {

// Calls `visit(codePoint, begin, end)` for every code point; invalid bytes arrive as -1.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (!visit(c, static_cast<std::size_t>(start), static_cast<std::size_t>(i))) return;
    }
}

}  // namespace

bool isLetter(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    return u_isUAlphabetic(code) || (U_GET_GC_MASK(code) & U_GC_M_MASK) != 0;
}

bool isNumber(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

std::vector<std::string> splitRuns(std::string_view text, const std::function<bool(char32_t)>& keep) {
    std::vector<std::string> runs;
    std::string current;
    forEachCodePoint(text, [&](UChar32 c, std::size_t begin, std::size_t end) {
        if (c >= 0 && keep(static_cast<char32_t>(c))) {
            current.append(text.substr(begin, end - begin));
        } else if (!current.empty()) {
            runs.push_back(std::move(current));
            current.clear();
        }
        return true;
    });
    if (!current.empty()) runs.push_back(std::move(current));
    return runs;
}

std::vector<std::string> words(std::string_view text) {
    return splitRuns(text, [](char32_t c) { return isLetter(c) || isNumber(c); });
}

bool allCodePoints(std::string_view text, const std::function<bool(char32_t)>& test) {
    bool all = true;
    forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        all = c >= 0 && test(static_cast<char32_t>(c));
        return all;
    });
    return all;
}

bool beginsWithNumber(std::string_view text) {
    bool number = false;
    forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        number = c >= 0 && isNumber(static_cast<char32_t>(c));
        return false;
    });
    return number;
}

long long firstNumberRun(std::string_view text) {
    long long value = 0;
    bool inRun = false;
    bool readable = true;
    forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        const bool number = c >= 0 && isNumber(static_cast<char32_t>(c));
        if (!number) return !inRun;  // the run has ended
        inRun = true;
        const int digit = u_charDigitValue(c);
        if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER || digit < 0 || value > (LLONG_MAX - digit) / 10) {
            readable = false;
            return false;
        }
        value = value * 10 + digit;
        return true;
    });
    return inRun && readable ? value : 0;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    return pieces;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
    return text;
}

std::string trimCharacters(std::string_view text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string upperFirst(std::string_view text) {
    const std::string first = zelt::text::graphemePrefix(text, 1);
    return zelt::text::upper(first) + std::string(text.substr(first.size()));
}

bool textLess(std::string_view a, std::string_view b) { return zelt::text::compareCodePoints(a, b) < 0; }
bool textEqual(std::string_view a, std::string_view b) { return zelt::text::compareCodePoints(a, b) == 0; }

}  // namespace zelt::Clinical::detail

/*
 * Converts JSON keys between camel case and snake case, singly or through a whole document. Both
 * directions set leading and trailing underscores aside, convert the words in the middle and put
 * the underscores back. Letters are classified by Unicode through ICU, with a shorter route for
 * plain ASCII words. The conversions are not exact inverses: "pageURL" becomes "page_url", which
 * reads back as "pageUrl".
 */
#include "ZeltCore/util/JSONKeys.hpp"

#include <nlohmann/json.hpp>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

struct CodePoint {
    UChar32 value;
    std::size_t begin;  // byte offset
};

// U8_NEXT moves i past the whole sequence, so the start is saved first. Malformed bytes yield a
// negative value, which counts as neither upper nor lower case.
std::vector<CodePoint> codePoints(std::string_view text) {
    std::vector<CodePoint> out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t begin = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        out.push_back({c, static_cast<std::size_t>(begin)});
    }
    return out;
}

bool isAllASCII(std::string_view text) {
    for (const unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

std::string lowerWord(std::string_view word) {
    if (!isAllASCII(word)) return text::lower(word);
    std::string out(word);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string capitalizedWord(std::string_view word) {
    if (word.empty()) return {};
    if (!isAllASCII(word)) {
        // The first grapheme, not the first byte, is capitalised, so a multi-byte letter and its
        // combining marks stay together.
        const std::string first = text::graphemePrefix(word, 1);
        return text::upper(first) + text::lower(word.substr(first.size()));
    }
    // The rest is lowered as well, so "URL" becomes "Url".
    std::string out = lowerWord(word);
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

// Splits `key` into leading underscores, the middle and trailing underscores.
struct Underscored {
    std::string_view leading, middle, trailing;
};

Underscored splitUnderscores(std::string_view key) {
    const auto first = key.find_first_not_of('_');
    // A key made of underscores alone is all leading part; the empty middle then makes both
    // conversions return it unchanged.
    if (first == std::string_view::npos) return {key, {}, {}};
    const auto last = key.find_last_not_of('_');
    return {key.substr(0, first), key.substr(first, last + 1 - first), key.substr(last + 1)};
}

template <class Convert>
nlohmann::json convertKeys(const nlohmann::json& value, Convert convert) {
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        // If two keys of one object convert to the same name, the later one in iteration order
        // replaces the earlier.
        for (const auto& [key, member] : value.items()) out[convert(key)] = convertKeys(member, convert);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : value) out.push_back(convertKeys(item, convert));
        return out;
    }
    return value;
}

}  // namespace

std::string snakeCaseKey(std::string_view keyName) {
    const auto [leading, middle, trailing] = splitUnderscores(keyName);
    if (middle.empty()) return std::string(keyName);

    // Case is judged on code points, while the slices below use their byte offsets into the middle
    // part.
    const std::vector<CodePoint> points = codePoints(middle);
    auto isCapital = [&](std::size_t i) { return i < points.size() && u_isupper(points[i].value); };
    auto isLower = [&](std::size_t i) { return i < points.size() && u_islower(points[i].value); };

    std::string out(leading);
    std::size_t wordBegin = 0;
    // The first code point can't end a word, so the scan starts at the second. In "openURLPath"
    // the U follows a non-capital and the P ends a run of capitals before a lower-case letter,
    // which gives "open_url_path".
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!isCapital(i)) continue;
        // Digits count as non-capitals: "page2Text" splits before the T into "page2_text".
        const bool afterNonCapital = !isCapital(i - 1);
        const bool endsCapitalRun = isCapital(i - 1) && isLower(i + 1);
        if (!afterNonCapital && !endsCapitalRun) continue;
        out += lowerWord(middle.substr(wordBegin, points[i].begin - wordBegin));
        out += '_';
        wordBegin = points[i].begin;
    }
    out += lowerWord(middle.substr(wordBegin));
    out += trailing;
    return out;
}

std::string camelCaseKey(std::string_view jsonKey) {
    const auto [leading, middle, trailing] = splitUnderscores(jsonKey);
    if (middle.find('_') == std::string_view::npos) return std::string(jsonKey);

    std::string out(leading);
    bool first = true;
    std::size_t at = 0;
    while (at <= middle.size()) {
        auto end = middle.find('_', at);
        if (end == std::string_view::npos) end = middle.size();
        const std::string_view piece = middle.substr(at, end - at);
        // Doubled underscores leave an empty piece, which is skipped: "a__b" becomes "aB".
        if (!piece.empty()) {
            out += first ? lowerWord(piece) : capitalizedWord(piece);
            first = false;
        }
        at = end + 1;
    }
    out += trailing;
    return out;
}

nlohmann::json withSnakeCaseKeys(const nlohmann::json& value) {
    return convertKeys(value, [](const std::string& key) { return snakeCaseKey(key); });
}

nlohmann::json withCamelCaseKeys(const nlohmann::json& value) {
    return convertKeys(value, [](const std::string& key) { return camelCaseKey(key); });
}

}  // namespace zelt

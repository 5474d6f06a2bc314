#include "Zeltara/Ask/AnswerText.hpp"

#include <QString>

#include <algorithm>
#include <charconv>

#include "ZeltCore/util/Text.hpp"

namespace zeltara::ask {
namespace {

constexpr std::string_view citationPrefix = "zelt://doc/";
constexpr std::string_view pagePart = "?page=";
constexpr std::string_view marker = "follow-ups:";

bool asciiLower(char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; }

bool markerAt(std::string_view text, std::size_t at) {
    if (text.size() - at < marker.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        if (!asciiLower(text[at + i], marker[i])) return false;
    }
    return true;
}

// Whether only blanks and heading or emphasis marks stand between the line's start and `at`.
bool startsHeadingLine(std::string_view text, std::size_t at, std::size_t& lineStart) {
    std::size_t i = at;
    while (i > 0 && text[i - 1] != '\n') {
        const char c = text[i - 1];
        if (c != ' ' && c != '\t' && c != '*' && c != '#' && c != '_' && c != '\r') return false;
        --i;
    }
    lineStart = i;
    return true;
}

// The length in bytes of the leading run of code points that `keep` accepts (any script).
std::size_t leadingRunLength(std::string_view text, bool (*keep)(char32_t)) {
    const QString unicode = QString::fromUtf8(text.data(), qsizetype(text.size()));
    qsizetype units = 0;
    for (auto it = unicode.cbegin(); it != unicode.cend();) {
        char32_t code = it->unicode();
        qsizetype width = 1;
        if (it->isHighSurrogate() && it + 1 != unicode.cend() && (it + 1)->isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            width = 2;
        }
        if (!keep(code)) break;
        units += width;
        it += width;
    }
    return std::size_t(unicode.left(units).toUtf8().size());
}

// The length of the leading run of letters and digits (any script).
std::size_t identifierLength(std::string_view text) {
    return leadingRunLength(text, [](char32_t code) { return QChar::isLetterOrNumber(code); });
}

// The length of the leading run of numeric characters (any script).
std::size_t numericLength(std::string_view text) {
    return leadingRunLength(text, [](char32_t code) { return QChar::isNumber(code); });
}

}  // namespace

std::string answerBody(std::string_view text) {
    // The last marker that begins a heading line; scanning from the end finds it first.
    for (std::size_t at = text.size(); at-- > 0;) {
        if (!markerAt(text, at)) continue;
        std::size_t lineStart = 0;
        if (!startsHeadingLine(text, at, lineStart)) continue;
        return zelt::text::trim(text.substr(0, lineStart));
    }
    return std::string(text);
}

std::optional<std::int64_t> pageNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (negative || value < 1) return std::nullopt;
    return value;
}

std::vector<SourceRef> sources(std::string_view text) {
    std::vector<SourceRef> found;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(citationPrefix, from);
        if (at == std::string_view::npos) break;
        std::string_view rest = text.substr(at + citationPrefix.size());
        const std::size_t idLength = identifierLength(rest);
        std::string id(rest.substr(0, idLength));
        rest.remove_prefix(idLength);
        std::optional<std::int64_t> page;
        if (rest.starts_with(pagePart)) {
            rest.remove_prefix(pagePart.size());
            const std::string_view run = rest.substr(0, numericLength(rest));
            // Only plain digits count: a sign has no place here.
            if (!run.empty() && run.front() != '+' && run.front() != '-') page = pageNumber(run);
        }
        from = std::size_t(rest.data() - text.data());
        if (id.empty()) continue;
        if (std::none_of(found.begin(), found.end(), [&](const SourceRef& ref) { return ref.id == id; }))
            found.push_back({std::move(id), page});
    }
    return found;
}

}  // namespace zeltara::ask

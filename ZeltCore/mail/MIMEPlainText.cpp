// MIMEPart::plainText: a plain-text rendering of an HTML body.
//
// The element-removing steps are plain scans rather than lazy regular expressions: on hostile
// HTML (thousands of unclosed "<script" or "<") a backtracking search is quadratic, a scan that
// remembers where the next closing text lies is linear. Entities are decoded in one
// left-to-right pass, so decoded text is never decoded again ("&#38;#65;" gives "&#65;").

#include "ZeltCore/mail/MIMEPart.hpp"

#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace zelt {
namespace {

constexpr auto npos = std::string::npos;

// ICU's \w: alphabetic, marks, decimal digits, connector punctuation, ZWNJ and ZWJ.
bool isWordCharacterAt(std::string_view text, std::size_t offset) {
    // An offset at or past the end counts as no word character, so a text that breaks off right
    // after "<script" still has a complete tag name there.
    if (offset >= text.size()) return false;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto i = static_cast<int32_t>(offset);
    UChar32 c;
    U8_NEXT(s, i, static_cast<int32_t>(text.size()), c);
    // Ill-formed UTF-8 yields a negative code point and ends the tag name as well.
    if (c < 0) return false;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_DECIMAL_DIGIT_NUMBER || type == U_CONNECTOR_PUNCTUATION || c == 0x200C || c == 0x200D;
}

// Step 1: "<script…</script>", "<style…</style>" and "<head…</head>" (any letter case) become a space.
std::string removeScriptStyleHead(const std::string& text) {
    // ASCII lowering keeps each byte in its place, so offsets found in `lowered` are valid in
    // `text`, from which the output is copied with its own letter case.
    const std::string lowered = text::asciiLower(text);
    static constexpr std::array<std::string_view, 3> tags{"script", "style", "head"};
    // Where the next closing tag was found, and from where it was searched.
    std::array<std::size_t, 3> closeAt{};
    std::array<std::size_t, 3> searchedFrom{};
    std::array<bool, 3> searched{};

    std::string out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = lowered.find('<', at)) != npos) {
        std::size_t matchEnd = npos;
        for (std::size_t t = 0; t < tags.size() && matchEnd == npos; ++t) {
            const std::string_view tag = tags[t];
            if (lowered.compare(at + 1, tag.size(), tag) != 0) continue;
            const std::size_t afterName = at + 1 + tag.size();
            // The tag name has to end here. "<header>" also begins with "<head", but the "e" that
            // follows is a word character, so that element is left alone.
            if (isWordCharacterAt(text, afterName)) continue;
            // `afterName` only grows for a given tag, so a closing tag found earlier serves until
            // the scan has passed it, and npos holds for the rest of the text. A thousand unclosed
            // "<script" therefore cost one search to the end, not a thousand.
            if (!searched[t] || (closeAt[t] != npos && closeAt[t] < afterName) || searchedFrom[t] > afterName) {
                closeAt[t] = lowered.find("</" + std::string(tag) + ">", afterName);
                searchedFrom[t] = afterName;
                searched[t] = true;
            }
            // The 3 covers "</" and ">": "</head>" is 4 + 3 = 7 bytes long.
            if (closeAt[t] != npos) matchEnd = closeAt[t] + tag.size() + 3;
        }
        // An element without its closing tag stays here. plainText later removes the opening tag
        // like any other tag, and the content behind it is kept.
        if (matchEnd == npos) {
            ++at;
            continue;
        }
        out.append(text, copied, at - copied);
        out += ' ';
        // The scan resumes behind the closing tag, so a "<" inside the removed element opens
        // nothing. "a<STYLE>p{}</style>b" gives "a b".
        copied = at = matchEnd;
    }
    out.append(text, copied);
    return out;
}

// Replaces every "open … close" (shortest, non-overlapping, at least `minInner` bytes between)
// by a space.
std::string removeDelimited(const std::string& text, std::string_view open, std::string_view close,
                            std::size_t minInner) {
    std::string out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = text.find(open, at)) != npos) {
        // The search starts behind the whole opening, so the two cannot share bytes: "<!-->" does
        // not close itself.
        const std::size_t end = text.find(close, at + open.size());
        if (end == npos) break;  // no later opening can be closed either
        // With `minInner` 1 a bare "<>" stays as text, and the scan goes on one byte further to
        // try the next opening.
        if (end - (at + open.size()) < minInner) {
            ++at;
            continue;
        }
        out.append(text, copied, at - copied);
        out += ' ';
        copied = at = end + close.size();
    }
    out.append(text, copied);
    return out;
}

// Appends one to four UTF-8 bytes, for example C3 A9 for 0xE9. A value ICU cannot encode adds
// nothing.
void appendScalar(std::string& out, std::uint32_t scalar) {
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(scalar), error);
    if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

std::optional<std::uint32_t> parseUnsigned32(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps `value` within 32 bits before the next multiplication by
        // 10 or 16, so the 64-bit sum cannot wrap however many digits follow.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Steps 5 and 6 in one pass: the seven named entities and "&#x?[0-9A-Fa-f]+;".
std::string decodeEntities(const std::string& text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> named{{
        {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"},
    }};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::string_view rest = std::string_view(text).substr(i);
        bool done = false;
        // Names match in exact letter case, so "&AMP;" stays as written. The replacement goes
        // straight to `out` and is not read again: "&amp;lt;" gives "&lt;".
        for (const auto& [entity, replacement] : named) {
            if (rest.starts_with(entity)) {
                out += replacement;
                i += entity.size();
                done = true;
                break;
            }
        }
        if (done) continue;
        if (rest.starts_with("&#")) {
            std::size_t start = 2;
            // The "x" counts as the hexadecimal mark only when a hex digit follows. "&#x;" thus
            // has no digits and is copied literally.
            if (rest.size() > 2 && rest[2] == 'x' && rest.size() > 3 && isHexDigit(rest[3])) start = 3;
            std::size_t end = start;
            while (end < rest.size() && isHexDigit(rest[end])) ++end;
            if (end > start && end < rest.size() && rest[end] == ';') {
                // Hex digits are collected in both forms but read as decimal without the "x":
                // "&#x41;" is 65 and gives "A", while "&#4F;" fails to parse and becomes a blank.
                const std::optional<std::uint32_t> number =
                    parseUnsigned32(rest.substr(start, end - start), start == 3 ? 16 : 10);
                // Surrogates and numbers above 0x10FFFF are not Unicode scalar values and have no
                // UTF-8 form, so a blank takes the place of the whole reference.
                if (number && *number <= 0x10FFFF && !(*number >= 0xD800 && *number <= 0xDFFF)) {
                    appendScalar(out, *number);
                } else {
                    out += ' ';
                }
                i += end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

// The order of the steps decides the result. "<p>A &lt;b&gt;</p><p>C" becomes "<p>A
// &lt;b&gt;\n<p>C" after the line breaks, " A &lt;b&gt;\n C" after the tags, " A <b>\n C" after
// the entities and " A <b>\nC" before the final trim.
std::string MIMEPart::plainText(std::string_view html) {
    static const text::Regex lineBreaks(R"((?i)<br\s*/?>|</p>|</div>|</tr>|</li>|</h[1-6]>)");
    static const text::Regex blankRuns(R"([ \t\x{00A0}]+)");
    static const text::Regex spacedBreaks(R"( ?\n ?)");
    static const text::Regex manyBreaks(R"(\n{3,})");

    std::string text = removeScriptStyleHead(std::string(html));
    // Comments go before the general tag removal, which would end "<!-- a > b -->" at its first
    // ">" and leave the rest visible.
    text = removeDelimited(text, "<!--", "-->", 0);
    // This has to precede the tag removal, which would turn "<br>" into a blank and lose the line
    // break.
    text = lineBreaks.replaceAll(text, "\n");
    text = removeDelimited(text, "<", ">", 1);
    // Decoding after the tag removal keeps an escaped "&lt;b&gt;" as the visible text "<b>".
    text = decodeEntities(text);
    // Runs are collapsed after decoding so that a no-break space from "&#160;" is included. At
    // most one blank is then left on either side of a line break, which is all `spacedBreaks`
    // looks for.
    text = blankRuns.replaceAll(text, " ");
    text = spacedBreaks.replaceAll(text, "\n");
    // Comes after the blanks around breaks are gone: "\n \n \n" has first become three adjacent
    // breaks, which are now cut to two.
    text = manyBreaks.replaceAll(text, "\n\n");
    return text::trim(text);
}

}  // namespace zelt

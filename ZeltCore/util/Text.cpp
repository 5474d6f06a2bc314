/*
 * Runs Unicode operations on UTF-8 text through ICU. Whole-string transformations convert to ICU's
 * UTF-16 string and back, while grapheme cutting and regex searching open the bytes in place with
 * UTextUTF8, so the positions they get are byte offsets into the caller's text. Break iterators
 * and matchers are made anew for each call that needs one. An ICU service that cannot be had
 * raises TextError; a pattern or replacement template that cannot be used raises
 * std::invalid_argument.
 */
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/TextError.hpp"

#include <algorithm>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <mutex>
#include <stdexcept>

namespace zelt::text {
namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The instance belongs to ICU and is shared, so callers hold a reference and must not delete it.
const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !normalizer) throw TextError("ICU NFC normalizer unavailable");
    return *normalizer;
}

const icu::Normalizer2& nfdNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !normalizer) throw TextError("ICU NFD normalizer unavailable");
    return *normalizer;
}

// When ICU reports a failure the text comes back as it was given, so callers see unnormalized text
// rather than an exception.
icu::UnicodeString normalized(const icu::Normalizer2& normalizer, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = normalizer.normalize(text, status);
    return U_FAILURE(status) ? text : out;
}

// One UText over UTF-8 bytes whose native indices are byte offsets.
struct UTextUTF8 {
    UText* handle = nullptr;
    explicit UTextUTF8(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU reads the bytes in place without copying them, so the text must outlive the handle.
        handle = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_FAILURE(status)) throw TextError("ICU could not open text");
    }
    ~UTextUTF8() { utext_close(handle); }
    UTextUTF8(const UTextUTF8&) = delete;
    UTextUTF8& operator=(const UTextUTF8&) = delete;
};

}  // namespace

bool isValidUTF8(std::string_view bytes) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT yields a negative value for an ill-formed sequence, also for one cut off by the
        // end of the text.
        if (c < 0) return false;
    }
    return true;
}

std::string toValidUTF8(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    std::string out;
    // A single bad byte grows by two when it becomes the three bytes of U+FFFD, so the 8 spare
    // bytes cover four of them before the string has to grow.
    out.reserve(bytes.size() + 8);
    int32_t i = 0;
    const auto length = static_cast<int32_t>(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return out;
}

std::string nfc(std::string_view text) { return utf8(normalized(nfcNormalizer(), unicode(text))); }

std::string lower(std::string_view text) {
    icu::UnicodeString u = unicode(text);
    // The root locale keeps the result the same on every system; a Turkish locale would turn "I"
    // into a dotless "ı".
    u.toLower(icu::Locale::getRoot());
    return utf8(u);
}

std::string upper(std::string_view text) {
    icu::UnicodeString u = unicode(text);
    u.toUpper(icu::Locale::getRoot());
    return utf8(u);
}

std::string fold(std::string_view text, bool caseInsensitive, bool diacriticInsensitive) {
    icu::UnicodeString u = unicode(text);
    if (diacriticInsensitive) {
        // Decomposition makes an accent a code point of its own: "š" becomes "s" and U+030C, and
        // the loop drops the second. A letter without a decomposition, such as "ł", keeps its
        // form.
        u = normalized(nfdNormalizer(), u);
        icu::UnicodeString stripped;
        for (int32_t i = 0; i < u.length();) {
            const UChar32 c = u.char32At(i);
            if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
            // Two units for a character outside the basic plane, so a surrogate pair is not read
            // by halves.
            i += U16_LENGTH(c);
        }
        u = stripped;
    }
    if (caseInsensitive) u.foldCase(U_FOLD_CASE_DEFAULT);
    // Composes what is still decomposed, such as the Hangul syllables that NFD took apart.
    return utf8(normalized(nfcNormalizer(), u));
}

namespace {

// Printable ASCII: every byte a grapheme of its own (no CR LF pair, no combining marks), so
// the break iterator, costly to make, is not needed. Timestamps and codes take this path.
bool printableASCII(std::string_view text) {
    // Works whether char is signed or not: a byte from 0x80 up is either negative or above 0x7e.
    // An empty text passes, so the callers need no case for it.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace

std::size_t graphemeCount(std::string_view text) {
    if (printableASCII(text)) return text.size();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) throw TextError("ICU break iterator unavailable");
    UTextUTF8 ut(text);
    it->setText(ut.handle, status);
    std::size_t count = 0;
    // The iterator starts at boundary 0, so each further boundary closes one grapheme: "e" with
    // U+0301 has only the boundary 3 and counts as one.
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (count == 0) return {};
    if (printableASCII(text)) return std::string(text.substr(0, std::min(count, text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) throw TextError("ICU break iterator unavailable");
    UTextUTF8 ut(text);
    it->setText(ut.handle, status);
    std::size_t seen = 0;
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) {
        // `p` is a byte offset, because the iterator runs over the UTF-8 bytes, and can cut `text`
        // directly.
        if (++seen == count) return std::string(text.substr(0, static_cast<std::size_t>(p)));
    }
    // The text has fewer than `count` graphemes, so all of it is the prefix.
    return std::string(text);
}

int compareCodePoints(std::string_view a, std::string_view b) {
    // UTF-8 byte order is code-point order.
    const std::string x = nfc(a);
    const std::string y = nfc(b);
    // std::string compares its bytes as unsigned, so "z" (0x7A) comes before "é" (0xC3 0xA9) even
    // where char is signed.
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string trim(std::string_view text) {
    icu::UnicodeString u = unicode(text);
    int32_t start = 0;
    int32_t end = u.length();
    while (start < end && u_isUWhiteSpace(u.char32At(start))) start += U16_LENGTH(u.char32At(start));
    while (end > start) {
        // Steps back a whole code point, so a surrogate pair at the end is tested as one
        // character.
        const int32_t prev = u.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(u.char32At(prev))) break;
        end = prev;
    }
    // The temporary substring only borrows the buffer of `u`; utf8 copies it out while `u` still
    // exists.
    return utf8(u.tempSubStringBetween(start, end));
}

// ---- Regex ----

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

Regex::Regex(std::string_view pattern, bool caseInsensitive) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    impl_->pattern.reset(icu::RegexPattern::compile(unicode(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                                                    parseError, status));
    if (U_FAILURE(status) || !impl_->pattern) {
        throw std::invalid_argument("invalid regular expression: " + std::string(pattern));
    }
}

// Defined here, where Impl is a complete type, because unique_ptr must be able to delete it. A
// moved-from Regex has no Impl left and may only be assigned to or destroyed.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::string Regex::Match::group(std::size_t index) const {
    // A group that took no part and an index the pattern does not have both give an empty string.
    // `text` is a view, so the searched string must still exist when this is called.
    if (index >= groups.size() || !groups[index].matched) return {};
    return std::string(text.substr(groups[index].begin, groups[index].end - groups[index].begin));
}

namespace {

// Hands each match to `visit` until that returns false. The match refers to the caller's text and
// does not copy it.
template <typename Visit>
void forEachMatch(const icu::RegexPattern& pattern, std::string_view text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    if (U_FAILURE(status)) throw TextError("ICU regex matcher unavailable");
    UTextUTF8 ut(text);
    matcher->reset(ut.handle);
    // An error while matching ends the loop just as the end of the matches does.
    while (matcher->find(status) && U_SUCCESS(status)) {
        Regex::Match match;
        match.text = text;
        const int32_t groups = matcher->groupCount();
        // Group 0 is the whole match and is not part of groupCount, hence the `<=`.
        for (int32_t g = 0; g <= groups; ++g) {
            const int64_t b = matcher->start64(g, status);
            const int64_t e = matcher->end64(g, status);
            Regex::Group group;
            // ICU gives -1 for a group that took no part: `(a)|(b)` on "b" leaves group 1
            // unmatched and sets group 2 to 0..1. Unmatched groups are pushed too, so an index
            // equals its group number.
            if (b >= 0 && e >= 0) {
                group = {static_cast<std::size_t>(b), static_cast<std::size_t>(e), true};
            }
            match.groups.push_back(group);
        }
        if (!visit(std::move(match))) return;
    }
}

}  // namespace

bool Regex::search(std::string_view text) const { return firstMatch(text).has_value(); }

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    std::optional<Match> found;
    forEachMatch(*impl_->pattern, text, [&](Match m) {
        found = std::move(m);
        // Ends the search after one match, so the rest of the text is not scanned.
        return false;
    });
    return found;
}

std::vector<Regex::Match> Regex::allMatches(std::string_view text) const {
    std::vector<Match> all;
    forEachMatch(*impl_->pattern, text, [&](Match m) {
        all.push_back(std::move(m));
        return true;
    });
    return all;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = unicode(text);  // the matcher keeps a reference to it
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status)) throw TextError("ICU regex matcher unavailable");
    // A template that names a group the pattern lacks makes this call fail, which is why the
    // exception quotes the template. Working in UTF-16 is fine here, since no offsets leave the
    // function.
    const icu::UnicodeString out = matcher->replaceAll(unicode(replacement), status);
    if (U_FAILURE(status)) throw std::invalid_argument("invalid replacement template: " + std::string(replacement));
    return utf8(out);
}

std::string lowerComposed(std::string_view text) {
    // ASCII is its own composed form, and its lower case is A-Z to a-z in the root locale.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    // Composing comes last: "E" with U+0301 is lowered to "e" with U+0301 and then becomes the
    // single "é".
    return nfc(lower(text));
}

std::string graphemeSlice(std::string_view text, std::size_t from, std::size_t count) {
    const std::string head = graphemePrefix(text, from);
    // `head` is an unchanged copy of the leading bytes, so its size is the byte offset of grapheme
    // `from`: "héllo" from 1 with count 2 skips "h" and gives "él". A `from` past the end leaves
    // an empty text.
    return graphemePrefix(text.substr(head.size()), count);
}

std::optional<std::string> nilIfBlank(std::string_view text) {
    std::string trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace zelt::text

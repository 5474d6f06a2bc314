#pragma once

// Unicode text operations on UTF-8 strings, all through ICU: user text is never
// compared, cut or case-mapped byte by byte.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::text {

// Replaces every invalid UTF-8 sequence with U+FFFD; valid text comes back unchanged.
std::string toValidUTF8(std::string_view bytes);
bool isValidUTF8(std::string_view bytes);

// Canonical composed form (NFC).
std::string nfc(std::string_view text);

// Full Unicode lower- and upper-case mapping, independent of the user's locale.
std::string lower(std::string_view text);
std::string upper(std::string_view text);
// Lower case in composed form, so that keyword tests also see decomposed accents.
std::string lowerComposed(std::string_view text);

// Case and diacritic folding for comparisons: "Vyšetrenie" and "VYSETRENIE" fold alike.
// The result is in NFC.
std::string fold(std::string_view text, bool caseInsensitive = true, bool diacriticInsensitive = true);

// User-perceived characters.
std::size_t graphemeCount(std::string_view text);
// The first `count` graphemes; never splits a character.
std::string graphemePrefix(std::string_view text, std::size_t count);
// `count` graphemes starting at grapheme `from` (0-based); shorter when the text ends.
std::string graphemeSlice(std::string_view text, std::size_t from, std::size_t count);

// Comparison "by plain text": code-point order after NFC. Negative, zero or positive.
int compareCodePoints(std::string_view a, std::string_view b);

// Trims Unicode white space and line breaks at both ends.
std::string trim(std::string_view text);
// The text trimmed as `trim` does, or none when nothing remains.
std::optional<std::string> nilIfBlank(std::string_view text);

// A compiled ICU regular expression (ICU syntax, look-behind included).
// Offsets in matches are byte offsets into the searched UTF-8 text.
class Regex final {
public:
    struct Group {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool matched = false;
    };
    struct Match {
        std::vector<Group> groups;  // groups[0] is the whole match
        std::string_view text;      // the searched text, for group()

        std::size_t begin() const { return groups[0].begin; }
        std::size_t end() const { return groups[0].end; }
        // The group's text, or an empty string for a group that did not take part.
        std::string group(std::size_t index) const;
    };

    // Throws std::invalid_argument for a pattern ICU cannot compile.
    explicit Regex(std::string_view pattern, bool caseInsensitive = false);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool search(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;
    std::vector<Match> allMatches(std::string_view text) const;
    // Replaces every match; "$1" in the template names a group, "\$" is a dollar sign.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelt::text

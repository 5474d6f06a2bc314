/*
 * Turns the text of an answer into a flat list of styled runs. bulletLines first rewrites list
 * lines, then a recursive scanner walks the bytes, emits the plain text before each mark it can
 * match, and parses the inside of emphasis and link labels with a changed copy of the style. A
 * mark without a partner is left in the pending plain text. The scanner remembers failed searches
 * for closing marks, so that it need not repeat them.
 */
#include "Zeltara/Ask/InlineMarkdown.hpp"

#include <array>
#include <cstddef>

#include "ZeltCore/util/Strings.hpp"

namespace zeltara::ask {
namespace {

// Bounds the recursion of parse: at depth 8 "*", "_" and "[" are plain text, while code and
// escapes still work.
constexpr int maximumNesting = 8;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Bytes from 0x80 up belong to UTF-8 sequences and count as letters, so an underscore after "é"
// does not open emphasis.
bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (static_cast<unsigned char>(c) >= 0x80);
}
// ASCII punctuation: what a backslash escapes.
bool isEscapable(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The style in force for a range, copied and changed for each nested one, so a range never alters
// its parent's style.
struct Style {
    bool bold = false;
    bool italic = false;
    std::optional<std::string> link;
};

// Serves a single parse: run() moves the runs out, and the text is held as a view that must
// outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::vector<TextRun> run() {
        parse(0, text_.size(), Style{}, 0);
        return std::move(runs_);
    }

private:
    // A closing search that failed from `from` within `end` fails for every later start within
    // that end, which keeps unmatched marks from making the parse quadratic.
    struct Miss {
        // npos means that no failed search is recorded.
        std::size_t from = std::string_view::npos;
        std::size_t end = 0;
    };
    // Each kind has its own miss, since finding no "*" says nothing about "**"; the last entry
    // only gives the array its size.
    enum Delimiter { boldStars, boldUnders, italicStar, italicUnder, delimiterCount };

    // Joins a piece to the last run when the styles agree, and drops empty pieces. "a\*b" arrives
    // as "a", "*" and "b" but ends as the single run "a*b".
    void addRun(std::string_view piece, const Style& style, bool code = false) {
        if (piece.empty()) return;
        if (!runs_.empty()) {
            TextRun& last = runs_.back();
            if (last.bold == style.bold && last.italic == style.italic && last.code == code && last.link == style.link) {
                last.text.append(piece);
                return;
            }
        }
        runs_.push_back({std::string(piece), style.bold, style.italic, code, style.link});
    }

    // A miss from 5 within 40 covers a search from 9 within 40 or 30, but not one from 3 or one
    // that reaches 50.
    bool knownMiss(Delimiter kind, std::size_t from, std::size_t end) const {
        const Miss& miss = misses_[kind];
        return miss.from != std::string_view::npos && from >= miss.from && end <= miss.end;
    }
    void recordMiss(Delimiter kind, std::size_t from, std::size_t end) { misses_[kind] = {from, end}; }

    // The position of a closing `mark` after `from` and before `end`: not after a blank, and for
    // "_" not inside a word.
    std::size_t closer(Delimiter kind, std::string_view mark, std::size_t from, std::size_t end) {
        if (knownMiss(kind, from, end)) return std::string_view::npos;
        for (std::size_t at = from; at + mark.size() <= end; ++at) {
            // The byte after a backslash is passed over unseen, so an escaped mark cannot close.
            if (text_[at] == '\\') {
                ++at;
                continue;
            }
            if (text_.compare(at, mark.size(), mark) != 0) continue;
            // A closer right at the start would enclose nothing, so "****" stays text.
            if (at == from || isSpace(text_[at - 1])) continue;
            // "**" does not close a single "*".
            if (mark.size() == 1 && at + 1 < end && text_[at + 1] == mark[0]) {
                // Passes over both stars of the pair: "*a**b*" closes at its last star, and the
                // "**" stays text inside the italics.
                ++at;
                continue;
            }
            // In "_a_b_" the middle underscore is followed by a letter, so the last one closes and
            // "a_b" is italic. The end of the range counts as the end of a word.
            if (mark[0] == '_' && at + mark.size() < end && isWordByte(text_[at + mark.size()])) continue;
            return at;
        }
        recordMiss(kind, from, end);
        return std::string_view::npos;
    }

    // The closing "]" of a label opened before `from`, brackets nested; npos when none.
    std::size_t labelEnd(std::size_t from, std::size_t end) const {
        // Counts inner brackets still open, so "[a [b] c]" ends at its last bracket.
        int depth = 0;
        for (std::size_t at = from; at < end; ++at) {
            const char c = text_[at];
            if (c == '\\') {
                ++at;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (depth == 0) return at;
                --depth;
            } else if (c == '\n' && at + 1 < end && text_[at + 1] == '\n') {
                return std::string_view::npos;  // a label stays within its paragraph
            }
        }
        return std::string_view::npos;
    }

    // The closing ")" of a target that starts at `from`; no blanks, parentheses nested.
    std::size_t targetEnd(std::size_t from, std::size_t end) const {
        int depth = 0;
        for (std::size_t at = from; at < end; ++at) {
            const char c = text_[at];
            // A blank ends the search without a result, so a target followed by a title is not
            // taken as a link.
            if (isSpace(c)) return std::string_view::npos;
            if (c == '(') ++depth;
            if (c == ')') {
                if (depth == 0) return at;
                --depth;
            }
        }
        return std::string_view::npos;
    }

    // Parses the bytes from begin up to, but not including, end. For "a **b** c" the mark at 2
    // flushes "a ", closer returns 5, the inner call parses 4 to 5, and scanning resumes at 7,
    // which leaves " c" for the last flush. Whenever a mark is consumed, plain must move along
    // with at, or its bytes would be emitted again.
    void parse(std::size_t begin, std::size_t end, const Style& style, int depth) {
        std::size_t plain = begin;  // the start of the text not yet emitted
        std::size_t at = begin;
        const auto flush = [&](std::size_t upTo) { addRun(text_.substr(plain, upTo - plain), style); };
        while (at < end) {
            const char c = text_[at];
            // A backslash before anything but ASCII punctuation remains in the text. An escaped
            // character is emitted directly, so it is never examined as a mark.
            if (c == '\\' && at + 1 < end && isEscapable(text_[at + 1])) {
                flush(at);
                addRun(text_.substr(at + 1, 1), style);
                at += 2;
                plain = at;
                continue;
            }
            if (c == '`') {
                // The closing run is searched with the same number of backticks, so "``a`b``"
                // holds the code "a`b".
                std::size_t ticks = 1;
                while (at + ticks < end && text_[at + ticks] == '`') ++ticks;
                // Only searches for a single backtick are remembered, under the same rule as
                // knownMiss.
                const bool missed = ticks == 1 && tickMiss_.from != std::string_view::npos && at + 1 >= tickMiss_.from &&
                                    end <= tickMiss_.end;
                const std::size_t close =
                    missed ? std::string_view::npos : text_.substr(0, end).find(std::string(ticks, '`'), at + ticks);
                if (close == std::string_view::npos && ticks == 1) tickMiss_ = {at + 1, end};
                if (close != std::string_view::npos) {
                    flush(at);
                    std::string_view code = text_.substr(at + ticks, close - at - ticks);
                    // One space is taken off at both ends, which lets code begin or end with a
                    // backtick: "`` `a` ``" gives "`a`".
                    if (code.size() >= 2 && code.front() == ' ' && code.back() == ' ') code = code.substr(1, code.size() - 2);
                    addRun(code, style, true);
                    at = close + ticks;
                    plain = at;
                    continue;
                }
                // The whole unmatched run is stepped over but plain stays put, so the next flush
                // emits the backticks as text.
                at += ticks;
                continue;
            }
            // With a link already in the style, a bracket in a label stays text, so links do not
            // nest.
            if (depth < maximumNesting && c == '[' && !style.link) {
                const std::size_t close = labelEnd(at + 1, end);
                if (close != std::string_view::npos && close + 1 < end && text_[close + 1] == '(') {
                    const std::size_t targetClose = targetEnd(close + 2, end);
                    // An empty target, as in "[a]()", makes no link.
                    if (targetClose != std::string_view::npos && targetClose > close + 2) {
                        flush(at);
                        Style inner = style;
                        inner.link = std::string(text_.substr(close + 2, targetClose - close - 2));
                        parse(at + 1, close, inner, depth + 1);
                        at = targetClose + 1;
                        plain = at;
                        continue;
                    }
                }
            }
            if (depth < maximumNesting && (c == '*' || c == '_')) {
                const bool doubled = at + 1 < end && text_[at + 1] == c;
                const std::size_t width = doubled ? 2 : 1;
                // A mark followed by a blank does not open, so "2 * 3" is kept, and an underscore
                // after a word byte does not either, so "snake_case" is kept.
                const bool opens = at + width < end && !isSpace(text_[at + width]) &&
                                   !(c == '_' && at > 0 && isWordByte(text_[at - 1]));
                if (opens) {
                    const Delimiter kind = c == '*' ? (doubled ? boldStars : italicStar) : (doubled ? boldUnders : italicUnder);
                    const std::size_t close = closer(kind, text_.substr(at, width), at + width, end);
                    if (close != std::string_view::npos) {
                        flush(at);
                        Style inner = style;
                        (doubled ? inner.bold : inner.italic) = true;
                        parse(at + width, close, inner, depth + 1);
                        at = close + width;
                        plain = at;
                        continue;
                    }
                }
                // An unmatched pair is passed over whole; its second character is not tried as a
                // single mark.
                at += width;
                continue;
            }
            ++at;
        }
        // Emits the tail after the last matched mark, or the entire range when nothing matched.
        flush(end);
    }

    std::string_view text_;
    std::vector<TextRun> runs_;
    std::array<Miss, delimiterCount> misses_{};
    Miss tickMiss_;
};

}  // namespace

// Half the leading spaces, rounded down, gives the level: 2 or 3 spaces become 4, and 5 become 8.
// Text ending in a newline yields a last empty line, so that newline is kept.
std::string bulletLines(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 16);
    std::size_t start = 0;
    while (true) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view line = text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        std::size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ') ++spaces;
        const std::string_view rest = line.substr(spaces);
        if (rest.starts_with("- ") || rest.starts_with("* ")) {
            result.append((spaces / 2) * 4, ' ');
            result.append("\u2022  ");
            result.append(rest.substr(2));
        } else {
            result.append(line);
        }
        if (newline == std::string_view::npos) break;
        result.push_back('\n');
        start = newline + 1;
    }
    return result;
}

std::vector<TextRun> inlineMarkdown(std::string_view text) { return Parser(text).run(); }

// Bullets come first because they are recognised by whole lines, while a run may span several.
std::vector<TextRun> answerRuns(std::string_view text) { return inlineMarkdown(bulletLines(text)); }

// "a*b" becomes "a\*b", which inlineMarkdown reads back as "a*b". Bytes of UTF-8 sequences are not
// escapable and pass unchanged.
std::string markdownEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (isEscapable(c)) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace zeltara::ask

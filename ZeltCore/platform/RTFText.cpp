#include "ZeltCore/platform/RTFText.hpp"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <map>
#include <vector>

namespace zelt {
namespace {

// Deeper nesting is no document a person wrote.
constexpr std::size_t maxDepth = 512;

// What a group's content is used for: text is written out, fontTable only fills fontCodepages_,
// and hidden is followed just for its braces and \bin lengths.
enum class Destination { text, fontTable, hidden };

// Settings that a nested group inherits as a copy and that are undone when it closes.
struct Group {
    Destination destination = Destination::text;
    int unicodeSkip = 1;  // \ucN: fallback characters written after each \uN
    int codepage = -1;    // of the current font; 0: the document's; -1: the default font's
};

// Groups whose content is not the document's text.
constexpr std::array<std::string_view, 46> hiddenDestinations = {
    "annotation", "atnauthor", "atnid",       "blipuid",     "bkmkend",     "bkmkstart",
    "colorschememapping", "colortbl", "comment", "datastore", "docvar",   "factoidname",
    "falt",       "filetbl",   "fldinst",     "footer",      "footerf",     "footerl",
    "footerr",    "generator", "header",      "headerf",     "headerl",     "headerr",
    "info",       "latentstyles", "listoverridetable", "listpicture", "listtable", "mmathPr",
    "nonshppict", "object",    "objdata",     "panose",      "pgdsctbl",    "pict",
    "pntxta",     "pntxtb",    "private",     "revtbl",      "rsidtbl",     "shpinst",
    "shprslt",    "stylesheet", "themedata",  "xmlnstbl",
};

// Windows code page of a font's \fcharset; 0 for "the document's".
int charsetCodepage(long charset) {
    // With \fcharset238 the font's bytes are decoded as code page 1250. An unlisted value gives 0,
    // which Reader::codepage replaces with the document's page.
    switch (charset) {
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        case 255: return 437;
        default: return 0;
    }
}

// U8_APPEND writes one to four bytes and sets error for a value UTF-8 cannot hold; nothing is
// appended then.
void appendCodePoint(std::string& out, UChar32 c) {
    std::array<uint8_t, 4> bytes{};
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes.data(), length, 4, c, error);
    if (error) return;
    out.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length));
}

std::string decodeCodepage(std::string_view bytes, int codepage) {
    const auto decode = [&](const std::string& name) {
        return icu::UnicodeString(bytes.data(), static_cast<int32_t>(bytes.size()), name.c_str());
    };
    const std::string number = std::to_string(codepage);
    // ICU gives a bogus string when it has no converter of that name, so other names are tried in
    // turn. Ending with windows-1252 keeps at least the ASCII part readable when a file names an
    // unknown page.
    icu::UnicodeString text = decode(codepage == 10000 ? "macintosh" : "cp" + number);
    if (text.isBogus()) text = decode("windows-" + number);
    if (text.isBogus()) text = decode("windows-1252");
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Holds the state of one pass over in_; run moves the output away, so a Reader is used once.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    std::optional<std::string> run() {
        if (in_.substr(0, 5) != "{\\rtf") return std::nullopt;
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                // Besides a wrong signature, this is the only input that is refused. The limit
                // bounds the memory the stack can take.
                if (groups_.size() >= maxDepth) return std::nullopt;
                groups_.push_back(groups_.empty() ? Group{} : groups_.back());
                // Fallback characters do not reach across a brace, so a count left over must not
                // swallow text in the next group.
                skipChars_ = 0;
                ++pos_;
            } else if (c == '}') {
                flush();
                if (!groups_.empty()) groups_.pop_back();
                skipChars_ = 0;
                ++pos_;
                // The outermost group has closed; whatever follows it is not part of the document.
                if (groups_.empty()) break;
            } else if (c == '\\') {
                ++pos_;
                control();
            } else {
                ++pos_;
                // Bare line ends only wrap the source; real breaks come from control words such as
                // \par.
                if (c != '\r' && c != '\n') plain(c);
            }
        }
        flush();
        return std::move(out_);
    }

private:
    Group& group() { return groups_.back(); }
    bool inText() const { return !groups_.empty() && groups_.back().destination == Destination::text; }

    // Resolves the page in three steps: the group's font, else the default font, else the
    // document. With \ansicpg1251, a font of charset 0 yields 0 and so 1251, while one of charset
    // 238 yields 1250.
    int codepage() {
        const int font = group().codepage >= 0 ? group().codepage : fontCodepage(defaultFont_);
        return font != 0 ? font : documentCodepage_;
    }

    int fontCodepage(long font) const {
        const auto found = fontCodepages_.find(font);
        return found == fontCodepages_.end() ? 0 : found->second;
    }

    // One byte of text in the current code page (or a fallback byte to leave out).
    void plain(char c) {
        // Comes before the other checks so that each fallback character counts, whether written
        // plainly or as \'xx. It also leaves a waiting high surrogate alone, since fallbacks stand
        // between the two halves of a pair.
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        if (!inText()) return;
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return;
        dropSurrogate();
        // Bytes of one page are decoded together because a double-byte character, as in page 932,
        // may come as two separate \'xx; decoding each alone would lose it. A change of page has
        // to end the batch.
        if (!pending_.empty() && pendingCodepage_ != codepage()) flushBytes();
        pendingCodepage_ = codepage();
        pending_ += c;
    }

    void emit(std::string_view utf8) {
        if (!inText()) return;
        flush();
        out_.append(utf8);
    }

    void emitUnit(long unit) {
        if (!inText()) return;
        // Bytes read earlier must be written before this unit.
        flushBytes();
        const auto u = static_cast<char16_t>(unit < 0 ? unit + 65536 : unit);
        if (U16_IS_TRAIL(u) && highSurrogate_) {
            appendCodePoint(out_, U16_GET_SUPPLEMENTARY(highSurrogate_, u));
            highSurrogate_ = 0;
            return;
        }
        dropSurrogate();
        if (U16_IS_LEAD(u)) {
            highSurrogate_ = u;  // its partner follows as the next \uN
            return;
        }
        // A low half without a high one cannot be encoded and becomes the replacement character.
        appendCodePoint(out_, U16_IS_SURROGATE(u) ? 0xFFFD : u);
    }

    // A high surrogate that found no partner.
    void dropSurrogate() {
        if (!highSurrogate_) return;
        appendCodePoint(out_, 0xFFFD);
        highSurrogate_ = 0;
    }

    void flushBytes() {
        if (pending_.empty()) return;
        out_ += decodeCodepage(pending_, pendingCodepage_);
        pending_.clear();
    }

    // Settles both kinds of waiting text. At most one is present, since plain drops the surrogate
    // before adding bytes and emitUnit decodes the bytes first.
    void flush() {
        dropSurrogate();
        flushBytes();
    }

    // Called with pos_ just after the backslash. A letter starts a control word with an optional
    // signed number; anything else is a one-character symbol.
    void control() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            symbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) && pos_ - start < 32) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        bool hasParameter = false;
        long parameter = 0;
        for (int digits = 0; pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_])); ++pos_) {
            // Digits past the ninth are consumed but ignored, so the value stays below one billion
            // and cannot overflow a 32-bit long.
            if (digits++ < 9) parameter = parameter * 10 + (in_[pos_] - '0');
            hasParameter = true;
        }
        if (negative) parameter = -parameter;
        // One space ends a control word and belongs to it; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        if (!groups_.empty()) this->word(word, hasParameter, parameter);
    }

    void symbol(char c) {
        switch (c) {
            case '\'': {
                if (pos_ + 2 > in_.size()) return;
                const auto hex = [](char h) -> int {
                    if (h >= '0' && h <= '9') return h - '0';
                    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                    return -1;
                };
                const int high = hex(in_[pos_]);
                const int low = hex(in_[pos_ + 1]);
                pos_ += 2;
                if (high < 0 || low < 0) return;
                // \'e9 gives 14 * 16 + 9 = 233, decoded later in the current page. Going through
                // plain, \'7d is a literal brace and closes no group.
                plain(static_cast<char>(high * 16 + low));
                return;
            }
            case '\\':
            case '{':
            // Escaped characters take the same path as ordinary bytes, so they too count as
            // fallback characters.
            case '}': plain(c); return;
            case '~': emit("\u00A0"); return;
            case '_': emit("\u2011"); return;
            case '\n':
            // A backslash before a line end means a paragraph break. For CR LF the CR gives the
            // break and run drops the LF, so only one is written.
            case '\r': emit("\n"); return;
            case '*':
                // Marks a destination that readers may ignore if they do not know it; this one
                // drops all of them, together with the groups nested inside.
                if (!groups_.empty()) group().destination = Destination::hidden;
                return;
            default: return;  // \- optional hyphen, \| \: formulas and index marks
        }
    }

    void word(std::string_view word, bool hasParameter, long parameter) {
        // Handled before the hidden check: pictures sit in hidden groups, and a brace byte in
        // their raw data would otherwise upset the group stack. control has already taken the
        // delimiting space, so pos_ is at the first raw byte.
        if (word == "bin") {
            // Raw binary data of the given length follows; it is never text.
            if (hasParameter && parameter > 0) {
                pos_ += std::min(static_cast<std::size_t>(parameter), in_.size() - pos_);
            }
            return;
        }
        if (group().destination == Destination::hidden) return;
        if (group().destination == Destination::fontTable) {
            // The font number comes before its charset: \f2\fcharset204 stores 1251 for font 2. A
            // \cpg that follows replaces that value.
            if (word == "f" && hasParameter) fontBeingDefined_ = parameter;
            else if (word == "fcharset" && hasParameter) fontCodepages_[fontBeingDefined_] = charsetCodepage(parameter);
            else if (word == "cpg" && hasParameter) fontCodepages_[fontBeingDefined_] = static_cast<int>(parameter);
            return;
        }
        if (word == "fonttbl") {
            group().destination = Destination::fontTable;
        } else if (std::find(hiddenDestinations.begin(), hiddenDestinations.end(), word) != hiddenDestinations.end()) {
            group().destination = Destination::hidden;
        } else if (word == "ansicpg" && hasParameter && parameter > 0) {
            documentCodepage_ = static_cast<int>(parameter);
        } else if (word == "mac") {
            documentCodepage_ = 10000;
        } else if (word == "pc") {
            documentCodepage_ = 437;
        } else if (word == "pca") {
            documentCodepage_ = 850;
        } else if (word == "deff" && hasParameter) {
            // Only the number is kept, since the font table usually comes later; codepage looks it
            // up when text arrives.
            defaultFont_ = parameter;
        } else if (word == "f" && hasParameter) {
            // A font missing from the table gives 0, so its text uses the document's page and not
            // the default font's.
            group().codepage = fontCodepage(parameter);
        } else if (word == "plain") {
            group().codepage = -1;
        } else if (word == "uc" && hasParameter) {
            group().unicodeSkip = static_cast<int>(std::clamp(parameter, 0L, 16L));
        } else if (word == "u" && hasParameter) {
            emitUnit(parameter);
            skipChars_ = group().unicodeSkip;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row" ||
                   word == "nestrow") {
            // Table rows end a line and cells end with a tab, so a table comes out as
            // tab-separated lines.
            emit("\n");
        } else if (word == "tab" || word == "cell" || word == "nestcell") {
            emit("\t");
        } else if (word == "emdash") {
            emit("\u2014");
        } else if (word == "endash") {
            emit("\u2013");
        } else if (word == "lquote") {
            emit("\u2018");
        } else if (word == "rquote") {
            emit("\u2019");
        } else if (word == "ldblquote") {
            emit("\u201C");
        } else if (word == "rdblquote") {
            emit("\u201D");
        } else if (word == "bullet") {
            emit("\u2022");
        } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
            emit(" ");
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<Group> groups_;
    std::string out_;
    std::string pending_;  // text bytes not yet decoded, all in pendingCodepage_
    // Fixed when bytes are added, so they are still decoded correctly after their group has closed
    // or the font has changed.
    int pendingCodepage_ = 1252;
    char16_t highSurrogate_ = 0;
    int documentCodepage_ = 1252;
    long defaultFont_ = 0;
    // -1 until the font table names a font, so a charset without a number is stored apart from
    // fonts numbered from 0.
    long fontBeingDefined_ = -1;
    std::map<long, int> fontCodepages_;
    int skipChars_ = 0;  // fallback characters after \uN still to leave out
};

}  // namespace

std::optional<std::string> rtfText(std::string_view bytes) {
    return Reader(bytes).run();
}

}  // namespace zelt

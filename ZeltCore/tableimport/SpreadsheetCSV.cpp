#include "ZeltCore/tableimport/Spreadsheet.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <array>
#include <memory>
#include <string>

namespace zelt::Spreadsheet {
namespace {

// The user-perceived characters of a UTF-8 text, one at a time with one of look-ahead, so
// that a carriage return and line feed are one character and a quote followed by a
// combining mark is no quote.
class Characters final {
public:
    explicit Characters(std::string_view text) : text_(text) {
        UErrorCode status = U_ZERO_ERROR;
        utext_ = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        breaks_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status)) breaks_->setText(utext_, status);
        if (U_FAILURE(status)) breaks_.reset();
        end_ = advance(0);
    }
    ~Characters() { utext_close(utext_); }
    Characters(const Characters&) = delete;
    Characters& operator=(const Characters&) = delete;

    bool done() const { return begin_ >= text_.size(); }
    std::string_view current() const { return text_.substr(begin_, end_ - begin_); }
    // The character after the current one (empty at the end).
    std::string_view peek() {
        if (nextEnd_ == 0) nextEnd_ = advance(end_);
        return text_.substr(end_, nextEnd_ - end_);
    }
    void next() {
        const std::size_t following = nextEnd_ != 0 ? nextEnd_ : advance(end_);
        begin_ = end_;
        end_ = following;
        nextEnd_ = 0;
    }

private:
    std::size_t advance(std::size_t from) {
        if (from >= text_.size()) return text_.size();
        // Between two ASCII characters there is always a boundary, except inside CR LF; only
        // text around other characters needs the break rules.
        const auto byte = static_cast<unsigned char>(text_[from]);
        if (byte < 0x80) {
            if (from + 1 == text_.size()) return text_.size();
            const auto next = static_cast<unsigned char>(text_[from + 1]);
            if (byte == '\r' && next == '\n') return from + 2;
            if (next < 0x80) return from + 1;
        }
        if (!breaks_) return from + 1;
        const int32_t at = breaks_->following(static_cast<int32_t>(from));
        return at == icu::BreakIterator::DONE ? text_.size() : static_cast<std::size_t>(at);
    }

    std::string_view text_;
    UText* utext_ = nullptr;
    std::unique_ptr<icu::BreakIterator> breaks_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t nextEnd_ = 0;  // 0: not looked at yet
};

bool isLineEnd(std::string_view c) { return c == "\n" || c == "\r" || c == "\r\n"; }

bool isNewline(std::string_view c) {
    return isLineEnd(c) || c == "\v" || c == "\f" || c == "\u0085" || c == "\u2028" || c == "\u2029";
}

// The first non-empty line decides the separator.
std::string separator(std::string_view text) {
    constexpr std::array<std::string_view, 3> candidates{";", "\t", ","};
    std::array<std::size_t, 3> counts{};
    bool lineStarted = false;
    for (Characters characters(text); !characters.done(); characters.next()) {
        const std::string_view c = characters.current();
        if (isNewline(c)) {
            if (lineStarted) break;
            continue;
        }
        lineStarted = true;
        for (std::size_t i = 0; i < candidates.size(); ++i) counts[i] += c == candidates[i] ? 1 : 0;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (counts[i] > counts[best]) best = i;
    }
    return std::string(candidates[best]);
}

class RowBuilder final {
public:
    explicit RowBuilder(const Limits& limits) : budget_(limits) {}

    void add(std::string_view c) { field_.append(c); }
    void quoted() { quoted_ = true; }

    void endField() {
        budget_.checkColumns(row_.size() + 1);
        // A copy, not a move: the buffer keeps its capacity for the next field.
        if (!field_.empty() || quoted_) row_.push_back(Cell::text(field_));
        else row_.push_back(Cell::empty());
        field_.clear();
        quoted_ = false;
    }

    void endRow(bool dropBlank) {
        endField();
        const bool blank = row_.size() == 1 && row_[0].isEmpty();
        const std::size_t width = row_.size();
        if (!(dropBlank && blank)) {
            budget_.checkRows(rows_.size() + 1);
            budget_.spend(width + 1);
            rows_.push_back(std::move(row_));
        }
        row_.clear();
        row_.reserve(width);  // rows of a table tend to be alike
    }

    void finish() {
        if (!field_.empty() || !row_.empty()) endRow(false);
    }

    Rows take() { return std::move(rows_); }

private:
    CellBudget budget_;
    std::string field_;
    bool quoted_ = false;
    std::vector<Cell> row_;
    Rows rows_;
};

}  // namespace

Rows csvRows(std::string_view text, const Limits& limits) {
    if (text.starts_with("\uFEFF")) text.remove_prefix(3);
    const std::string sep = separator(text);
    RowBuilder rows(limits);
    bool inQuotes = false;
    for (Characters characters(text); !characters.done(); characters.next()) {
        const std::string_view c = characters.current();
        if (inQuotes) {
            if (c != "\"") {
                rows.add(c);
            } else if (characters.peek() == "\"") {
                rows.add("\"");
                characters.next();
            } else {
                inQuotes = false;
            }
        } else if (c == "\"") {
            inQuotes = true;
            rows.quoted();
        } else if (c == sep) {
            rows.endField();
        } else if (isLineEnd(c)) {
            rows.endRow(true);
        } else {
            rows.add(c);
        }
    }
    rows.finish();
    return rows.take();
}

}  // namespace zelt::Spreadsheet

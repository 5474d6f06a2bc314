/*
 * Cuts page text into prose and table blocks in one pass over its lines. blocks gathers
 * consecutive lines of one kind in a buffer and flushes it when the kind changes; flushTable asks
 * parseTable, which splits lines with cells and finds the header with isSeparator. A run that
 * makes no table falls back to prose, so its lines are still shown. The order of the flushes
 * decides the order of the blocks.
 */
#include "Zeltara/DocumentDetail/PageTextBlocks.hpp"

#include <algorithm>

#include "ZeltCore/util/Strings.hpp"

namespace zeltara::pagetext {
namespace {

// Horizontal white space only (tabs and the Unicode space separators): a line's breaks are
// already gone.
std::string trimmed(std::string_view text) { return std::string(zelt::text::trimBlanks(text)); }

bool isBlank(std::string_view line) { return trimmed(line).empty(); }

// Blank lines go at both ends but stay inside the run, where they part paragraphs. A run of blanks
// alone makes no block. The buffer is emptied either way.
void flushProse(std::vector<std::string>& prose, std::vector<PageTextBlock>& out) {
    auto first = prose.begin();
    auto last = prose.end();
    while (last != first && isBlank(*(last - 1))) --last;
    while (first != last && isBlank(*first)) ++first;
    if (first != last) {
        std::string joined;
        for (auto it = first; it != last; ++it) {
            if (it != first) joined += '\n';
            joined += *it;
        }
        out.push_back(PageTextBlock::prose(std::move(joined)));
    }
    prose.clear();
}

void flushTable(std::vector<std::string>& table, std::vector<std::string>& prose, std::vector<PageTextBlock>& out) {
    if (table.empty()) return;
    if (auto block = parseTable(table)) {
        out.push_back(std::move(*block));
    } else {
        // Rejected lines only move to the prose buffer here, so the caller must call flushProse
        // afterwards to get them out.
        prose.insert(prose.end(), table.begin(), table.end());
    }
    table.clear();
}

}  // namespace

std::vector<PageTextBlock> blocks(std::string_view text) {
    std::vector<PageTextBlock> out;
    std::vector<std::string> prose;
    std::vector<std::string> table;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (trimmed(line).starts_with('|')) {
            // Earlier prose has to go out before the table starts, or it would land after it.
            if (table.empty()) flushProse(prose, out);
            table.emplace_back(line);
        } else {
            if (!table.empty()) {
                flushTable(table, prose, out);
                // The prose buffer was emptied when the table began, so it holds only rejected
                // table lines, which become a block of their own.
                flushProse(prose, out);
            }
            prose.emplace_back(line);
        }
        // Checked after the line is handled, so a last line without a line feed still counts.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    flushTable(table, prose, out);
    flushProse(prose, out);
    return out;
}

std::vector<std::string> cells(std::string_view line) {
    std::string body = trimmed(line);
    if (body.starts_with('|')) body.erase(0, 1);
    // A closing pipe is dropped unless a backslash escapes it, as in "| a | b\|", where it belongs
    // to the last cell.
    if (body.ends_with('|') && !(body.size() >= 2 && body[body.size() - 2] == '\\')) body.pop_back();

    std::vector<std::string> out;
    std::string cell;
    bool escaped = false;
    for (char c : body) {
        // A backslash makes the next character literal and vanishes itself: "| a | b\|c |" gives
        // "a" and "b|c".
        if (escaped) {
            cell += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '|') {
            out.push_back(trimmed(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // Pushed even when empty, which is why a line such as "|" still has one cell.
    out.push_back(trimmed(cell));
    return out;
}

bool isSeparator(const std::vector<std::string>& cells) {
    if (cells.empty()) return false;
    return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
        std::string kept;
        for (char c : cell) {
            if (c != ' ') kept += c;
        }
        // Each cell needs a dash: "---" and ":--:" pass, while "::" and a blank cell fail the
        // whole line.
        return !kept.empty() && kept.find_first_not_of("-:") == std::string::npos && kept.find('-') != std::string::npos;
    });
}

std::optional<PageTextBlock> parseTable(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines) rows.push_back(cells(line));
    const bool wide = std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.size() >= 2; });
    // A table needs two lines, and one of them at least two cells.
    if (rows.size() < 2 || !wide) return std::nullopt;

    std::optional<std::vector<std::string>> header;
    // Only dashes on the second line make the first a header. Dashes anywhere else are dropped
    // below.
    if (isSeparator(rows[1])) {
        header = rows[0];
        rows.erase(rows.begin(), rows.begin() + 2);
    }
    std::erase_if(rows, [](const auto& row) { return isSeparator(row); });
    // A header of blank cells is treated as none, so the grid draws no empty line and no rule.
    if (header && std::all_of(header->begin(), header->end(), [](const std::string& cell) { return cell.empty(); })) {
        header.reset();
    }

    std::size_t width = header ? header->size() : 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    if (rows.empty() && !header) return std::nullopt;
    // Short lines are padded with empty cells to the widest: a header of 2 over a row of 3 becomes
    // 3. PageTableGrid relies on this when it indexes cells.
    if (header) header->resize(width);
    for (auto& row : rows) row.resize(width);
    return PageTextBlock::table(std::move(header), std::move(rows));
}

}  // namespace zeltara::pagetext

#pragma once

// Page text as the model service writes it: lines of prose with Markdown pipe tables between
// them. These functions cut it into blocks for display only; no other Markdown is read, and
// nothing here is stored. Pure and unable to fail; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltara {

// One block of page text: a run of prose lines, or a table whose header (when present) and
// rows all have the same number of cells.
struct PageTextBlock {
    enum class Kind { text, table };
    Kind kind = Kind::text;
    std::string text;                                // text: the lines joined with line feeds
    std::optional<std::vector<std::string>> header;  // table
    std::vector<std::vector<std::string>> rows;      // table; empty only under a header

    static PageTextBlock prose(std::string text) { return {Kind::text, std::move(text), std::nullopt, {}}; }
    static PageTextBlock table(std::optional<std::vector<std::string>> header, std::vector<std::vector<std::string>> rows) {
        return {Kind::table, {}, std::move(header), std::move(rows)};
    }

    bool operator==(const PageTextBlock&) const = default;
};

namespace pagetext {

// The blocks of a page's text, in order; none for an empty or blank text.
std::vector<PageTextBlock> blocks(std::string_view text);
// The table a run of table lines makes, or none (the lines are then shown as prose).
std::optional<PageTextBlock> parseTable(const std::vector<std::string>& lines);
// The cells of one table line; at least one.
std::vector<std::string> cells(std::string_view line);
// Whether the cells form the dashes line under a table header.
bool isSeparator(const std::vector<std::string>& cells);

}  // namespace pagetext
}  // namespace zeltara

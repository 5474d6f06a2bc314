// Cutting page text into prose and table blocks: every line of the text ends up in exactly
// one block, tables need two lines and a line of two cells, and nothing else is interpreted.

#include <gtest/gtest.h>

#include "Zeltara/DocumentDetail/PageTextBlocks.hpp"

namespace zeltara {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Header = std::optional<std::vector<std::string>>;
// The text is expected character for character, with its inner blank lines and leading spaces.
PageTextBlock prose(std::string text) { return PageTextBlock::prose(std::move(text)); }
// A nullopt header means the table has none, which is not the same as a header holding empty
// strings: a one-cell header over a three-cell row is expected as "A" and two empty cells.
PageTextBlock table(Header header, Rows rows) { return PageTextBlock::table(std::move(header), std::move(rows)); }

// One page text and the blocks expected from it, in the order they stand in the text.
struct Case {
    const char* name;
    std::string text;
    std::vector<PageTextBlock> blocks;
};

TEST(PageTextBlocks, CutsProseAndTablesAsWritten) {
    // A separator counts towards the two lines a table needs: a header and a separator make a
    // table without rows, while "| a | b |" alone stays prose. The line of two cells may be any of
    // them, so "| A |" over "| 1 | 2 | 3 |" still qualifies. Table lines that fail the test become
    // a prose block of their own and are not joined to the prose around them.
    const std::vector<Case> cases{
        {"empty", "", {}},
        {"blank lines only", "\n  \n\t\n", {}},
        {"prose keeps inner blank lines, trims outer ones", "\n\nOne\n\n  Two  \n\n", {prose("One\n\n  Two  ")}},
        {"a single table line is prose", "| a | b |", {prose("| a | b |")}},
        {"no line of two cells is prose", "| a |\n| b |", {prose("| a |\n| b |")}},
        {"header, separator, row", "| A | B |\n|---|---|\n| 1 | 2 |", {table(std::vector<std::string>{"A", "B"}, {{"1", "2"}})}},
        {"header without rows", "| A | B |\n|---|---|", {table(std::vector<std::string>{"A", "B"}, {})}},
        {"separator in the middle is dropped",
         "| a | b |\n| c | d |\n|---|---|\n| e | f |",
         {table(std::nullopt, {{"a", "b"}, {"c", "d"}, {"e", "f"}})}},
        {"leading separator, no header", "|---|---|\n| a | b |", {table(std::nullopt, {{"a", "b"}})}},
        {"empty header cells drop the header", "|  |  |\n|---|---|\n| a | b |", {table(std::nullopt, {{"a", "b"}})}},
        {"a long row widens the header", "| A |\n|---|\n| 1 | 2 | 3 |",
         {table(std::vector<std::string>{"A", "", ""}, {{"1", "2", "3"}})}},
        {"a short row is padded", "| A | B | C |\n|---|---|---|\n| 1 |",
         {table(std::vector<std::string>{"A", "B", "C"}, {{"1", "", ""}})}},
        {"a separator with an empty cell is a row", "| A | B |\n| --- | |",
         {table(std::nullopt, {{"A", "B"}, {"---", ""}})}},
        {"prose, table, prose", "Before\n| A | B |\n|:-|-:|\n| 1 | 2 |\nAfter",
         {prose("Before"), table(std::vector<std::string>{"A", "B"}, {{"1", "2"}}), prose("After")}},
        {"prose, rejected table lines, prose", "Before\n| lone |\nAfter",
         {prose("Before"), prose("| lone |"), prose("After")}},
        {"a table at the very end", "Text\n\n| a | b |\n| c | d |", {prose("Text"), table(std::nullopt, {{"a", "b"}, {"c", "d"}})}},
        {"indented table lines", "  | a | b |\n\t| c | d |", {table(std::nullopt, {{"a", "b"}, {"c", "d"}})}},
        {"a pipe inside prose is prose", "Ratio 1 | 2 here\nand | there |", {prose("Ratio 1 | 2 here\nand | there |")}},
        {"markdown stays as written", "# Heading\n**bold** _x_ [link](http://a)\n- item",
         {prose("# Heading\n**bold** _x_ [link](http://a)\n- item")}},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing case by name.
    for (const Case& c : cases) EXPECT_EQ(pagetext::blocks(c.text), c.blocks) << c.name;
}

TEST(PageTextBlocks, CellsHonourEscapesAndOuterPipes) {
    // At most one pipe is taken off each end, so "| a | b ||" still has an empty third cell, and a
    // line of pipes alone gives one empty cell rather than none. Trimming covers the no-break
    // space and the em space as well as tabs.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"| a | b |", {"a", "b"}},
        {"| a | b", {"a", "b"}},
        {"| a | b ||", {"a", "b", ""}},
        {"| x\\|y |", {"x|y"}},
        {"|", {""}},
        {"||", {""}},
        {"| a \\\\|", {"a \\", ""}},  // the escaped backslash keeps the closing pipe
        {"| a \\", {"a"}},             // a backslash at the very end is dropped
        {"|\u00A0a\u2003|\tb\t|", {"a", "b"}},
    };
    for (const auto& [line, cells] : cases) EXPECT_EQ(pagetext::cells(line), cells) << line;
}

TEST(PageTextBlocks, SeparatorsAreDashesAndColonsOnly) {
    // Every cell has to qualify and each needs a dash, so "::" fails and "x-" spoils the "--"
    // beside it. Spaces between dashes are allowed. An empty list is no separator.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases{
        {{"---", ":--", "--:", ":-:", "- - -"}, true},
        {{}, false},
        {{""}, false},
        {{"::"}, false},
        {{"--", "x-"}, false},
        {{"-\t-"}, false},  // tabs are not removed
    };
    for (const auto& [cells, separator] : cases) EXPECT_EQ(pagetext::isSeparator(cells), separator) << cells.size();
}

TEST(PageTextBlocks, HostileTextStaysPlainAndBounded) {
    // Markup and control characters are kept as text; a huge ragged table keeps every cell.
    const std::string hostile = "<b>bold</b> <img src=x onerror=alert(1)>\n\x1b[31mred\x1b[0m";
    // Neither line starts with a pipe, so both stay in one prose block with the tags and escape
    // bytes unchanged.
    EXPECT_EQ(pagetext::blocks(hostile), std::vector<PageTextBlock>{prose(hostile)});
    std::string ragged = "| h |\n|---|\n";
    // The run of pipes is 1 to 7 long, and each pipe after the first adds an empty cell before
    // "v". For i = 6, seven pipes give six empty cells and "v"; for i = 7, one pipe gives "v"
    // alone.
    for (int i = 1; i <= 200; ++i) ragged += std::string(static_cast<std::size_t>(1 + i % 7), '|') + " v |\n";
    const auto blocks = pagetext::blocks(ragged);
    // ASSERT stops the test here, because the loop below reads blocks[0].
    ASSERT_EQ(blocks.size(), 1u);
    // The widest line has seven cells, so the one-cell header and the shorter rows must all be
    // padded to that width.
    for (const auto& row : blocks[0].rows) EXPECT_EQ(row.size(), blocks[0].header->size());
}

}  // namespace
}  // namespace zeltara

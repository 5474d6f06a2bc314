/*
 * Helpers for the sample documents: printed days and numbers, a repeatable pseudo-random value,
 * page blocks and their Markdown. letterPage and text build the blocks, markdown joins blocks into
 * one string, and finish fills the gaps in an Extraction that its caller has already filled. None
 * of them keeps state between calls.
 */
#include "tools/sample-library/SamplePatient.hpp"

#include <cstdint>

#include "ZeltCore/util/Numbers.hpp"

namespace zelt::sample {

// Cuts by the positions of YYYY-MM-DD; a text shorter than eight characters makes substr throw
// std::out_of_range.
std::string printedDay(std::string_view isoDay) {
    const std::string day(isoDay);
    return day.substr(8, 2) + "." + day.substr(5, 2) + "." + day.substr(0, 4);
}

std::string commaNumber(double value, int decimals) {
    std::string text = numbers::fixed(value, decimals);
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

double jitter(std::string_view a, std::string_view b) {
    // FNV-1a: the same on every machine, unlike the standard distributions.
    std::uint64_t hash = 1469598103934665603ull;
    // The bar keeps pairs such as "ab", "c" and "a", "bc" apart, which would otherwise hash the
    // same bytes.
    for (std::string_view part : {a, std::string_view("|"), b}) {
        // Unsigned, so that bytes of accented letters hash alike whether plain char is signed or
        // not.
        for (unsigned char c : part) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    }
    // The remainder runs from 0 to 20000: 0 gives -1, 12500 gives 0.25 and 20000 gives 1.
    return static_cast<double>(hash % 20001) / 10000.0 - 1.0;
}

Page letterPage(std::vector<std::string> letterhead, std::string heading, std::vector<Block> body,
                std::string englishHeading, std::vector<Block> englishBody) {
    Page page;
    // Copied, not moved, because the English page may need the letterhead again.
    page.original.push_back({Block::Kind::letterhead, letterhead, {}});
    page.original.push_back({Block::Kind::heading, {std::move(heading)}, {}});
    for (Block& block : body) page.original.push_back(std::move(block));
    if (!englishHeading.empty() || !englishBody.empty()) {
        page.english.push_back({Block::Kind::letterhead, std::move(letterhead), {}});
        page.english.push_back({Block::Kind::heading, {std::move(englishHeading)}, {}});
        for (Block& block : englishBody) page.english.push_back(std::move(block));
    }
    return page;
}

Block text(std::vector<std::string> lines) { return {Block::Kind::text, std::move(lines), {}}; }

void finish(Extraction& e, const std::string& day, bool birth) {
    e.primaryDate = day;
    if (birth) e.dates.insert(e.dates.begin(), {std::string(birthDay), "birth", "Patient's date of birth", 1});
    // Uses title and summaryEn as they stand, so both must be set before finish is called.
    if (e.events.empty()) e.events.push_back({day, e.title, e.summaryEn, 1, 1});
    if (!e.checkups) e.checkups = std::vector<ExtractedCheckup>{};
}

std::string markdown(const std::vector<Block>& blocks) {
    std::string out;
    for (const Block& block : blocks) {
        if (!out.empty()) out += "\n\n";
        switch (block.kind) {
        case Block::Kind::heading:
            // A heading block must hold at least one line; further lines are not printed.
            out += "## " + block.lines.front();
            break;
        case Block::Kind::table:
            for (std::size_t r = 0; r < block.rows.size(); ++r) {
                if (r > 0) out += '\n';
                out += '|';
                for (const std::string& cell : block.rows[r]) out += ' ' + cell + " |";
                // The first row is the header, and the divider below it takes its column count:
                // two cells give "|---|---|".
                if (r == 0) {
                    out += "\n|";
                    for (std::size_t c = 0; c < block.rows[r].size(); ++c) out += "---|";
                }
            }
            break;
        case Block::Kind::signature:
            for (std::size_t i = 0; i < block.lines.size(); ++i) out += (i ? "\n" : "") + block.lines[i];
            out += "\n[signature] [round stamp]";
            break;
        default:
            for (std::size_t i = 0; i < block.lines.size(); ++i) out += (i ? "\n" : "") + block.lines[i];
        }
    }
    return out;
}

}  // namespace zelt::sample

/*
 * Searches for the density level and scale at which the summary fits one sheet. Levels are tried
 * at full size first, and only when none fits is the last one shrunk step by step. Each layout
 * made through the caller's measuring function is counted, and the outcome says whether the page
 * really fits, which callers must check.
 */
#include "Zeltara/VisitSummary/SummaryFit.hpp"

#include <charconv>
#include <limits>
#include <vector>

#include "ZeltCore/summary/VisitSummaryPage.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara::visitsummary {
namespace {

constexpr double scaleStep = 0.03;
// Bounds the loop, not the result: a step is still taken from 0.52, so the scale can end near
// 0.49.
constexpr double lowestScale = 0.5;

int levelCount() { return static_cast<int>(zelt::VisitSummaryPage::levels().size()); }

// Lowers the scale from `scale` until the shrunk page fits or the scale is no longer above
// the lowest; the same subtraction each time, so the values are those a user's page gets.
FitOutcome shrink(const MeasurePage& measure, PageSize paper, int level, double scale, int measurements) {
    // Laid out wider so that the shrunk page fills the paper's width: at 0.5, a 595 wide sheet is
    // laid out at 1190.
    double height = measure(level, paper.width / scale);
    ++measurements;
    while (scale > lowestScale && paper.height < scale * height) {
        scale -= scaleStep;
        height = measure(level, paper.width / scale);
        ++measurements;
    }
    FitOutcome outcome;
    outcome.fit = {level, scale};
    outcome.measurements = measurements;
    // Tested again because the loop also ends when the scale runs out.
    outcome.fits = scale * height <= paper.height;
    return outcome;
}

}  // namespace

// A square or landscape sheet gives A4 too, as does a width of exactly 100.
PageSize paperSize(std::optional<PageSize> printerPaper) {
    if (printerPaper && printerPaper->width < printerPaper->height && printerPaper->width > 100) return *printerPaper;
    return a4;
}

FitOutcome bestFit(const MeasurePage& measure, PageSize paper, const FitOptions& options) {
    // A forced level out of range is ignored and the normal search runs.
    if (options.forcedLevel && *options.forcedLevel >= 0 && *options.forcedLevel < levelCount()) {
        return shrink(measure, paper, *options.forcedLevel, 1.0, 0);
    }
    std::vector<std::string> notes;
    std::optional<int> chosen;
    int measurements = 0;
    for (int level = 0; level < levelCount(); ++level) {
        const double height = measure(level, paper.width);
        ++measurements;
        // The note drops the fraction but the test below does not: 842.6 is noted as 842 and still
        // exceeds an 842 high sheet.
        notes.push_back(zelt::numbers::integer(level) + ":" + zelt::numbers::integer(static_cast<std::int64_t>(height)));
        if (height <= paper.height && !chosen) {
            chosen = level;
            // The heights hook only measures: it goes on through every level but keeps the choice.
            if (!options.reportHeights) break;
        }
    }
    FitOutcome outcome;
    if (chosen) {
        outcome.fit = {*chosen, 1.0};
        outcome.measurements = measurements;
        outcome.fits = true;
    } else {
        // Starts one step down, as the loop has already measured this level at full size.
        outcome = shrink(measure, paper, levelCount() - 1, 1.0 - scaleStep, measurements);
        notes.push_back("scaled:" + shortestDecimal(outcome.fit.scale));
    }
    if (options.reportHeights) {
        outcome.heightsLine = "page " + shortestDecimal(paper.height) + ": " + zelt::text::join(notes, " ");
    }
    return outcome;
}

std::optional<int> levelHook(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    const std::optional<std::int64_t> value = zelt::numbers::parseInteger(*text);
    // Checked before narrowing, so 3000000000 gives nothing instead of a wrapped level.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::string shortestDecimal(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // 842 becomes "842.0"; the "n" keeps "inf" and "nan" as they are.
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

}  // namespace zeltara::visitsummary

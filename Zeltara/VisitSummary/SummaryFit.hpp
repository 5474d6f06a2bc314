#pragma once

// Fitting the summary to one page: the first density level whose page is not taller than the
// paper, else the densest level shrunk in steps of 0.03. The measuring is given by the caller
// (a layout of the page at a level and a width), so the search is tested without drawing.

#include <functional>
#include <optional>
#include <string>

namespace zeltara::visitsummary {

struct PageSize {
    double width = 0;
    double height = 0;

    bool operator==(const PageSize&) const = default;
};

// A4 portrait, the paper when the printer gives none usable.
inline constexpr PageSize a4{595, 842};

// The printer's paper when it is portrait and wider than 100 pt; otherwise A4.
PageSize paperSize(std::optional<PageSize> printerPaper);

struct Fit {
    int level = 0;
    double scale = 1;

    bool operator==(const Fit&) const = default;
};

// The natural height of the page at a level, laid out at the given width.
using MeasurePage = std::function<double(int level, double width)>;

struct FitOptions {
    // The "summaryLevel" hook: a level to use whatever fits.
    std::optional<int> forcedLevel;
    // The "summaryHeights" hook: report every level's height.
    bool reportHeights = false;
};

struct FitOutcome {
    Fit fit;
    // With the heights hook: "page 842.0: 0:1203 1:1100 … scaled:0.97" (no line break).
    std::optional<std::string> heightsLine;
    // How many layouts the search made.
    int measurements = 0;
    // Whether the page at the chosen level and scale is within the paper's height: even the
    // smallest scale may leave a page too tall, and such a page is never written.
    bool fits = false;
};

FitOutcome bestFit(const MeasurePage& measure, PageSize paper, const FitOptions& options = {});

// The "summaryLevel" hook's value: an integer, or the text of one ("+3", "-1"); nothing for
// anything else.
std::optional<int> levelHook(const std::optional<std::string>& text);

// A number in the shortest form that reads back the same, with ".0" on a whole number.
std::string shortestDecimal(double value);

}  // namespace zeltara::visitsummary

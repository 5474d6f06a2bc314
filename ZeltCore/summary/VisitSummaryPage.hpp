#pragma once

// The content rules of the one-page summary that do not depend on drawing: the density
// levels, the printed condition lines and the numbered sources with their reference marks.
// The drawing itself belongs to the application. A plain value; safe to share read-only.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/summary/VisitSummary.hpp"

namespace zelt {

struct VisitSummaryPage {
    // One density level of the page; `levels` lists them loosest first.
    struct Level {
        int imagingChars = 0;   // budget for the text under each imaging study
        int conditions = 0;     // ordinary condition lines shown (region lines always are)
        int encounters = 0;     // visits listed
        double spacing = 0;     // points between the page's blocks
        bool firstNoted = false;  // condition details may carry a first-noted date
        bool extras = false;    // the "Also noted" and "Raised in messages" paragraphs

        bool operator==(const Level&) const = default;
    };

    // One printed condition: an ordinary condition, or the findings of one body region merged.
    struct ConditionLine {
        std::string id;
        std::string title;
        std::string detail;
        std::optional<std::string> date;
        Clinical::Source source;

        bool operator==(const ConditionLine&) const = default;
    };

    VisitSummary summary;
    int level = 0;  // index into `levels`; beyond the last means the last
    // The moment the date annotations count back from.
    Date now = calendar::dateOf(std::chrono::system_clock::now());

    // The 22 levels in the order the fitting tries them.
    static const std::array<Level, 22>& levels();
    // The level in use: `level`, or the last one when it lies beyond the list.
    const Level& currentLevel() const;

    std::vector<ConditionLine> conditionLines(bool firstNoted) const;
    // "since Apr 2019" from a stated onset, "first noted 2020" or "first noted Mar 2024" from
    // an earlier first mention; nothing for a condition seen on one date only.
    static std::optional<std::string> since(const Clinical::Condition& condition, Date now);

    // The sources numbered in the page footer, in the order the page cites them. A source
    // is the document it names: two documents that share a title are two sources.
    std::vector<Clinical::Source> printedSources(const Level& level) const;
    // "[n]" for a printed source; the empty text for an absent or unprinted one.
    static std::string ref(const std::optional<Clinical::Source>& source, const std::vector<Clinical::Source>& printed);
    // The document identifiers of the sources printed at the page's own level.
    std::vector<std::string> printedDocumentIDs() const;
};

}  // namespace zelt

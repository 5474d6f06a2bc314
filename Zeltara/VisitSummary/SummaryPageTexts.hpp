#pragma once

// The texts and small choices of the one-page summary, without drawing: what each line and
// paragraph of the page reads and how a list is split over two columns. Pure functions.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/summary/VisitSummaryPage.hpp"

namespace zeltara::visitsummary {

// The profile entries joined by "  ·  ", a "Born " entry's date as display text; a fixed
// line when there are none.
std::string profileLine(const std::vector<std::string>& profile);
// "Prepared 10 Dec 2026".
std::string preparedText(const std::string& generatedOn);

// A medication's dose, the date it was carried over from and, unless current, its status.
std::string doseText(const zelt::Clinical::Medication& medication);
// Only these three flags are marked on the page.
bool showsFlag(const std::optional<std::string>& flag);
// "5.9 %  ⚑ high  (6.1, 3 Mar 2025)".
std::string resultValueText(const zelt::VisitSummary::Result& result);

// The paragraphs shown only when they have something to say.
std::optional<std::string> stoppedParagraph(const std::vector<zelt::Clinical::Medication>& stopped,
                                            const std::vector<zelt::Clinical::Source>& printed);
std::optional<std::string> suppliesParagraph(const std::vector<zelt::Clinical::Medication>& supplies);
std::optional<std::string> alsoNotedParagraph(const std::vector<zelt::VisitSummaryPage::ConditionLine>& cut);
std::optional<std::string> raisedParagraph(const std::vector<zelt::Clinical::Condition>& raised);
// "+ 3 more in the app"; nothing below one.
std::optional<std::string> moreText(std::ptrdiff_t count);

// "[1] Title    [2] Title"; and how a screen reader says it.
std::string sourcesParagraph(const std::vector<zelt::Clinical::Source>& printed);
std::string sourcesAccessibleText(const std::vector<zelt::Clinical::Source>& printed);

// The planned items the page lists: full days only, the first three.
std::vector<zelt::VisitSummary::Dated> plannedItems(const std::vector<zelt::VisitSummary::Dated>& upcoming);

// The text with its first character in lower case.
std::string lowerFirst(const std::string& text);

// The weight of a text in a column: a line per 38 characters, at least one.
int textWeight(const std::string& text);
int conditionWeight(const zelt::VisitSummaryPage::ConditionLine& line);
int resultWeight(const zelt::VisitSummary::Result& result);
// How many of the items go into the left column: without weights the larger half; with
// them the split whose halves weigh most alike, the first on ties.
std::size_t leftColumnCount(std::size_t count, const std::vector<int>& weights = {});

}  // namespace zeltara::visitsummary

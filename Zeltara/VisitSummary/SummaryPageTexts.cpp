/*
 * Puts the summary's data into the words the page prints and speaks, and estimates how much room
 * those words take. The paragraph builders return nothing when they have no items, which tells the
 * layout to leave out the block and its gap. The weight functions turn an entry into an estimated
 * number of lines, and leftColumnCount uses those numbers to balance two columns. The functions
 * keep no state between calls.
 */
#include "Zeltara/VisitSummary/SummaryPageTexts.hpp"

#include <QString>
#include <cstdlib>
#include <limits>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::visitsummary {

using zelt::Clinical::Source;

namespace {

// Characters counted as one line of a column when weighing entries. It affects just the balance of
// the columns; real wrapping is measured by the layout.
constexpr std::size_t columnChars = 38;

std::optional<std::string> listParagraph(const std::string& lead, const std::vector<std::string>& items) {
    if (items.empty()) return std::nullopt;
    return lead + zelt::text::join(items, "; ");
}

// Counts characters and not bytes, so accented or non-Latin text is not weighed as longer than it
// looks.
std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    zelt::text::forEachCodePoint(text, [&count](auto, std::size_t, std::size_t) {
        ++count;
        return true;
    });
    return count;
}

}  // namespace

std::string profileLine(const std::vector<std::string>& profile) {
    if (profile.empty()) return "Prepared from my own medical documents";
    std::vector<std::string> entries;
    for (const std::string& entry : profile) {
        // The prefix is 5 characters long, and what follows it is formatted as a date. Other
        // entries pass through unchanged.
        if (entry.starts_with("Born ")) {
            entries.push_back("Born " + Fmt::date(entry.substr(5)));
        } else {
            entries.push_back(entry);
        }
    }
    return zelt::text::join(entries, "  \u00B7  ");
}

std::string preparedText(const std::string& generatedOn) { return "Prepared " + Fmt::date(generatedOn); }

std::string doseText(const zelt::Clinical::Medication& medication) {
    std::string text;
    if (medication.detail.empty()) {
        text = "dose not stated in the document";
    } else {
        text = medication.detail;
        if (medication.detailDate) text += " (as of " + Fmt::date(medication.detailDate) + ")";
    }
    // A status other than "current" is added even when the dose is unknown, so the reader still
    // sees it.
    if (medication.status != "current") text += " \u2014 " + medication.status;
    return text;
}

// An absent flag equals none of these words, so a true result also means the optional holds a
// value; resultValueText relies on that when it dereferences the flag.
bool showsFlag(const std::optional<std::string>& flag) {
    return flag == "high" || flag == "low" || flag == "abnormal";
}

std::string resultValueText(const zelt::VisitSummary::Result& result) {
    std::string text = result.value + " " + result.unit;
    if (showsFlag(result.flag)) text += " \u2691 " + *result.flag;
    if (result.previous) text += "  (" + *result.previous + ", " + Fmt::date(result.previousDate) + ")";
    return text;
}

std::optional<std::string> stoppedParagraph(const std::vector<zelt::Clinical::Medication>& stopped,
                                            const std::vector<Source>& printed) {
    std::vector<std::string> items;
    for (const auto& medication : stopped) {
        std::string item = medication.name;
        if (!medication.detail.empty()) item += " " + medication.detail;
        item += ", " + Fmt::date(medication.lastDate);
        // An unprinted source leaves no mark, and no space before one either.
        const std::string mark = zelt::VisitSummaryPage::ref(medication.source, printed);
        if (!mark.empty()) item += " " + mark;
        items.push_back(item);
    }
    return listParagraph("Stopped in the past 12 months: ", items);
}

std::optional<std::string> suppliesParagraph(const std::vector<zelt::Clinical::Medication>& supplies) {
    std::vector<std::string> items;
    for (const auto& supply : supplies) {
        items.push_back(supply.detail.empty() ? supply.name : supply.name + " (" + supply.detail + ")");
    }
    return listParagraph("Supplies and supplements: ", items);
}

std::optional<std::string> alsoNotedParagraph(const std::vector<zelt::VisitSummaryPage::ConditionLine>& cut) {
    std::vector<std::string> items;
    for (const auto& line : cut) items.push_back(lowerFirst(line.title));
    return listParagraph("Also noted: ", items);
}

// Takes the first four in the order given; further ones are left out.
std::optional<std::string> raisedParagraph(const std::vector<zelt::Clinical::Condition>& raised) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < raised.size() && i < 4; ++i) {
        items.push_back(lowerFirst(raised[i].name) + ", " + Fmt::date(raised[i].lastDate));
    }
    return listParagraph("Raised in messages, past 12 months (not diagnoses): ", items);
}

std::optional<std::string> moreText(std::ptrdiff_t count) {
    if (count < 1) return std::nullopt;
    return "+ " + zelt::numbers::integer(count) + " more in the app";
}

std::string sourcesParagraph(const std::vector<Source>& printed) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // The number is the position in `printed` plus one, so the list must have the same order
        // as the one used for the marks in the rows.
        entries.push_back("[" + zelt::numbers::integer(static_cast<std::int64_t>(i + 1)) + "] " + printed[i].title);
    }
    return zelt::text::join(entries, "    ");
}

std::string sourcesAccessibleText(const std::vector<Source>& printed) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        entries.push_back(zelt::numbers::integer(static_cast<std::int64_t>(i + 1)) + ", " + printed[i].title);
    }
    return "Sources: " + zelt::text::join(entries, "; ");
}

std::vector<zelt::VisitSummary::Dated> plannedItems(const std::vector<zelt::VisitSummary::Dated>& upcoming) {
    std::vector<zelt::VisitSummary::Dated> items;
    for (const auto& item : upcoming) {
        // Ten characters is the length of a full date such as 2031-04-09. A month alone, 2031-04,
        // has 7 and is skipped.
        if (item.date.size() != 10) continue;
        items.push_back(item);
        // Nothing is sorted here: the first three full dates in the incoming order are kept.
        if (items.size() == 3) break;
    }
    return items;
}

std::string lowerFirst(const std::string& text) {
    QString string = QString::fromStdString(text);
    if (string.isEmpty()) return text;
    // A letter outside the basic plane takes two units; lower the whole first character.
    const qsizetype first = string.at(0).isHighSurrogate() && string.size() > 1 ? 2 : 1;
    return (string.left(first).toLower() + string.mid(first)).toStdString();
}

// Rounds up to whole lines, with at least one: 38 characters give 75 / 38 = 1, 39 give 76 / 38 =
// 2, and empty text still counts as 1.
int textWeight(const std::string& text) {
    const std::size_t chars = codePoints(text);
    return static_cast<int>(std::max<std::size_t>(1, (chars + columnChars - 1) / columnChars));
}

int conditionWeight(const zelt::VisitSummaryPage::ConditionLine& line) {
    return textWeight(line.title + "  " + line.detail);
}

int resultWeight(const zelt::VisitSummary::Result& result) {
    return textWeight(result.name + " " + result.value + " " + result.unit + " " + result.previous.value_or("") + " " +
                      result.previousDate.value_or(""));
}

// Returns how many leading items go left so that both columns weigh about the same. Weights 3, 1,
// 1, 1 give 1, setting 3 against 3. Without weights, or with a number of weights that does not
// match, it halves the count and gives the left column the odd item: 5 items give 3.
std::size_t leftColumnCount(std::size_t count, const std::vector<int>& weights) {
    if (weights.empty() || count <= 1 || weights.size() != count) return (count + 1) / 2;
    long total = 0;
    for (int weight : weights) total += weight;
    std::size_t best = 1;
    long bestDifference = std::numeric_limits<long>::max();
    long left = 0;
    // Stops before `count`, so the right column gets at least one item.
    for (std::size_t k = 1; k < count; ++k) {
        left += weights[k - 1];
        // Equals the left weight minus the right weight, since the right is the total less the
        // left.
        const long difference = std::labs(2 * left - total);
        // Strictly less, so a tie keeps the shorter left column: weights 1, 1, 1 differ by 1 at
        // both k = 1 and k = 2, and 1 is returned.
        if (difference < bestDifference) {
            bestDifference = difference;
            best = k;
        }
    }
    return best;
}

}  // namespace zeltara::visitsummary

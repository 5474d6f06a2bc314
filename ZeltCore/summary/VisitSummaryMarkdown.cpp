// The summary as Markdown text for the clipboard: everything the value holds, without the
// page's limits.

#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt {
namespace {

// Counted in user-perceived characters for each study, not for the whole section.
constexpr std::size_t markdownImagingBudget = 900;

// Gives an empty string without a source or title, so callers can append the result
// unconditionally. A title "Discharge letter" with page 2 becomes " — _Discharge letter, p.2_".
std::string src(const std::optional<Clinical::Source>& source) {
    if (!source || source->title.empty()) return {};
    std::string suffix = " \u2014 _" + source->title;
    if (source->page) suffix += ", p." + numbers::integer(*source->page);
    return suffix + "_";
}

std::string orUndated(const std::optional<std::string>& date) { return date.value_or("undated"); }

std::string medicationLine(const Clinical::Medication& m) {
    std::string dose;
    // A missing dose is spelled out, so that the gap is not taken for an omission of the summary.
    // The dose has its own date because it may come from an earlier mention than `lastDate`.
    if (m.detail.empty()) {
        dose = " \u2014 dose not stated in the document";
    } else {
        dose = " " + m.detail;
        if (m.detailDate) dose += " (dose as of " + *m.detailDate + ")";
    }
    return "- **" + m.name + "**" + dose + " (" + m.status + ", " + orUndated(m.lastDate) + ")" + src(m.source);
}

std::string stoppedItem(const Clinical::Medication& m) {
    return m.name + (m.detail.empty() ? "" : " " + m.detail) + " \u2014 stopped " + orUndated(m.lastDate) +
           src(m.source);
}

std::string supplyItem(const Clinical::Medication& m) {
    return m.name + (m.detail.empty() ? "" : " \u2014 " + m.detail);
}

std::string conditionLine(const Clinical::Condition& c) {
    std::string line = "- **" + c.name + "**";
    if (c.icd10) line += " [" + *c.icd10 + "]";
    line += " (" + c.status + ", ";
    // A stated onset wins over the first mention. The first mention is shown only when it sorts
    // before the last date as text: "2021-03-14" before "2023-01-05" is shown, equal dates are
    // not. Without a last date the comparison is with "", which nothing sorts before, so it is
    // left out too.
    if (c.onset) {
        line += "onset stated " + *c.onset + ", ";
    } else if (c.firstMentioned && *c.firstMentioned < c.lastDate.value_or("")) {
        line += "first noted " + *c.firstMentioned + ", ";
    }
    line += "last " + orUndated(c.lastDate);
    // A single mention adds nothing to the date already shown, so the count starts at 2.
    if (c.mentions >= 2) line += ", " + text::counted(c.mentions, "mention");
    return line + ")" + src(c.source);
}

std::string resultLine(const VisitSummary::Result& r) {
    std::string line = "- **" + r.name + "** " + r.value + " " + r.unit;
    // Other flags, such as one for a normal value, print nothing. An absent flag equals none of
    // the three, so `*r.flag` is read only when there is one.
    if (r.flag == "high" || r.flag == "low" || r.flag == "abnormal") line += " \u2691 " + *r.flag;
    line += " on " + r.date.value_or("?");
    if (r.previous) line += " (previous " + *r.previous + " on " + r.previousDate.value_or("?") + ")";
    return line + src(r.source);
}

std::string imagingLine(const VisitSummary::Imaging& i) {
    std::string line = "- **" + i.title + "** (" + orUndated(i.date) + ")";
    // For a related document that is not a report, focusedDetail moves the sentences about this
    // modality to the front before it applies the budget.
    if (const auto detail = i.focusedDetail(markdownImagingBudget)) line += ": " + *detail;
    return line + src(i.source);
}

std::string raisedLine(const Clinical::Condition& c) {
    return "- " + c.name + " (" + orUndated(c.lastDate) + ")" + src(c.source);
}

std::string datedLine(const VisitSummary::Dated& d) { return "- " + d.date + ": " + d.title + src(d.source); }

// One line per item, or the given line for an empty list.
template <class Item, class Line>
void list(std::vector<std::string>& lines, const std::vector<Item>& items, Line line, std::string_view none) {
    // For an empty list this line is the whole output, as the loop below has nothing to do.
    if (items.empty()) lines.emplace_back(none);
    for (const auto& item : items) lines.push_back(line(item));
}

template <class Item, class Part>
std::string joined(const std::vector<Item>& items, Part part) {
    std::vector<std::string> parts;
    for (const auto& item : items) parts.push_back(part(item));
    return text::join(parts, "; ");
}

}  // namespace

std::string VisitSummary::markdown() const {
    constexpr std::string_view none = "- none found";
    std::vector<std::string> lines{"# Health summary", ""};
    std::string generated = "Generated " + generatedOn + " from the owner's own documents";
    // The profile continues the same line: two entries "A" and "B" give " · A · B" after the
    // opening words, and no profile gives a full stop.
    generated += profile.empty() ? "." : " \u00B7 " + text::join(profile, " \u00B7 ");
    lines.push_back(generated);
    // The empty string becomes a blank line when the lines are joined, which sets the heading
    // apart from the text before it.
    lines.insert(lines.end(), {"", "## Medications (as last mentioned, past 24 months)"});
    list(lines, medications, medicationLine, none);
    // Stopped medications and supplies vanish when empty, unlike the main sections, which keep
    // their heading and say that nothing was found.
    if (!stopped.empty()) {
        lines.insert(lines.end(), {"", "Stopped in the past 12 months: " + joined(stopped, stoppedItem)});
    }
    if (!supplies.empty()) {
        lines.insert(lines.end(), {"", "Supplies and supplements: " + joined(supplies, supplyItem)});
    }
    lines.insert(lines.end(),
                 {"", "## Conditions (active or suspected at last mention, past 36 months; similar wordings merged)"});
    list(lines, conditions, conditionLine, none);
    lines.insert(lines.end(), {"", "## Latest key results"});
    list(lines, results, resultLine, none);
    lines.insert(lines.end(), {"", "## Imaging"});
    list(lines, imaging, imagingLine, none);
    if (!raised.empty()) {
        lines.insert(lines.end(),
                     {"", "## Raised in messages in the past 12 months (reported in e-mails, not diagnoses)"});
        // The fallback is never printed, because the surrounding check has already ruled out an
        // empty list.
        list(lines, raised, raisedLine, "");
    }
    lines.insert(lines.end(), {"", "## Encounters in the past 12 months"});
    list(lines, encounters, datedLine, none);
    lines.insert(lines.end(), {"", "## Planned"});
    list(lines, upcoming, datedLine, "- nothing scheduled in the documents");
    // The first piece must be a std::string, since two plain character pointers cannot be added
    // with +.
    lines.insert(lines.end(), {"", std::string("_Machine-extracted from scanned documents") +
                                       (fromAppleHealth() ? " and Apple Health" : "") +
                                       "; similar entries are merged. Check the original documents before relying "
                                       "on any value._"});
    return text::join(lines, "\n");
}

}  // namespace zelt

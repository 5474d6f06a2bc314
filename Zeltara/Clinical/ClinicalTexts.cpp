/*
 * Builds the strings of the clinical list and its detail from an item, a tab, a name or a count.
 * Parts that may be missing are collected first and joined afterwards, so an absent dose or code
 * leaves no stray separator. Free text is cleaned in two ways: `searchRequestText` cuts out
 * bracketed remarks, and `mentionInfoLine` strips separators from both ends.
 */
#include "Zeltara/Clinical/ClinicalTexts.hpp"

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::clinical {

namespace {

std::string joined(const std::vector<std::string>& parts) { return zelt::text::join(parts, " · "); }

}  // namespace

std::string rowCaption(const ClinicalItem& item) {
    std::vector<std::string> parts;
    if (auto dose = zelt::text::nilIfBlank(item.detail)) parts.push_back(*dose);
    if (item.icd10) parts.push_back(*item.icd10);
    if (item.onset) parts.push_back("since " + Fmt::date(item.onset));
    // This part has no condition, so the caption has at least one part even for an item with
    // nothing else.
    parts.push_back("last " + Fmt::date(item.last));
    // Counts of one are left out: three mentions under a single wording add "3 mentions" and
    // nothing about wordings.
    if (item.mentions >= 2) parts.push_back(zelt::text::counted(item.mentions, "mention"));
    if (item.names.size() >= 2) parts.push_back(zelt::text::counted(static_cast<std::int64_t>(item.names.size()), "wording"));
    return joined(parts);
}

std::string rowAccessibility(const ClinicalItem& item) {
    return item.name + ", " + item.status + ", last mentioned " + Fmt::date(item.last);
}

std::optional<std::string> rowStatusChip(const ClinicalItem& item) {
    if (item.status.empty() || item.status == "active" || item.status == "current") return std::nullopt;
    return item.status;
}

std::vector<DetailChip> detailChips(const ClinicalItem& item) {
    std::vector<DetailChip> chips;
    if (!item.status.empty()) {
        // Only a stopped item that is not a condition gets a date here; a stopped condition reads
        // "stopped at the latest mention".
        std::string text = item.status == "stopped" && !item.isCondition ? "stopped " + Fmt::date(item.last)
                                                                          : item.status + " at the latest mention";
        // The colour follows the `active` flag and not the status text, so the two are decided
        // separately.
        chips.push_back({std::move(text), item.active ? SystemColor::green : SystemColor::secondaryText});
    }
    if (item.icd10) chips.push_back({"ICD-10 " + *item.icd10, SystemColor::secondaryText});
    if (auto dose = zelt::text::nilIfBlank(item.detail)) chips.push_back({*dose, SystemColor::secondaryText});
    if (item.onset) {
        chips.push_back({"since " + Fmt::date(item.onset) + " (onset stated in a document)", SystemColor::secondaryText});
    }
    std::string dates;
    // One date is enough when the first is unknown or equals the last: 5 Mar 2024 for both gives
    // "noted 5 Mar 2024" for a condition and the bare date for anything else.
    if (!item.first || (item.last && *item.last == *item.first)) {
        dates = item.isCondition ? "noted " + Fmt::date(item.last) : Fmt::date(item.last);
    } else if (item.isCondition) {
        dates = "first noted " + Fmt::date(item.first) + " · last " + Fmt::date(item.last);
    } else {
        dates = Fmt::date(item.first) + " – " + Fmt::date(item.last);
    }
    chips.push_back({std::move(dates), SystemColor::accent});
    return chips;
}

std::string searchPrompt(ClinicalTab tab) { return "Search " + std::string(rawValue(tab)); }

std::string activeScopeTitle(ClinicalTab tab) { return tab == ClinicalTab::medications ? "Current" : "Active"; }

std::string scopeHelp(ClinicalTab tab) {
    return std::string("Show everything, or only items that were ") +
           (tab == ClinicalTab::medications ? "current" : "active or suspected") + " at their most recent mention";
}

std::string nothingExtractedDescription(ClinicalTab tab) {
    return zelt::text::upperFirst(rawValue(tab)) + " appear after documents are processed.";
}

std::string mentionsHeading(std::size_t count) {
    return zelt::text::counted(static_cast<std::int64_t>(count), "mention") + " in your documents";
}

std::string searchRequestText(const std::string& name) {
    // "\s*\(.*\)": from the spaces before the first "(" to the last ")".
    static const zelt::text::Regex remark(R"(\s*\(.*\))");
    std::string result;
    std::size_t from = 0;
    // Copies what lies between the matches: "Aspirin (100 mg) daily" first gives "Aspirin", skips
    // " (100 mg)" and gets " daily" from the append after the loop.
    for (const auto& match : remark.allMatches(name)) {
        result.append(name, from, match.begin() - from);
        from = match.end();
    }
    // Without a match `from` is still 0 and the whole name is copied; after a match at the very
    // end this adds nothing.
    result.append(name, from, std::string::npos);
    return result;
}

std::string askQuestion(const std::string& name) {
    return "What do my records say about " + name + "? Include dates and sources.";
}

std::optional<std::string> mentionInfoLine(const std::string& info) {
    // Whole characters: a byte-wise trim of "·" (C2 B7) would also cut the last byte of "ķ".
    std::string_view rest = info;
    // Spaces and dots can alternate, so passes repeat until one removes nothing. For " · 20 mg ·"
    // the first pass leaves " 20 mg ", the second "20 mg", and the third finds nothing and ends
    // the loop.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view piece : {std::string_view(" "), std::string_view("·")}) {
            if (rest.starts_with(piece)) {
                rest.remove_prefix(piece.size());
                trimmed = true;
            }
            if (rest.ends_with(piece)) {
                rest.remove_suffix(piece.size());
                trimmed = true;
            }
        }
    }
    return zelt::text::nilIfBlank(rest);
}

}  // namespace zeltara::clinical

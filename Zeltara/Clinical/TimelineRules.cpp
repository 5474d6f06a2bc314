/*
 * Turns the medication list into what the timeline shows: the rows, the axis they share and the
 * sentences around them. `timelineShown` joins the steps: `timelineEntries` filters and sorts,
 * `timelineDomain` derives an axis from the result, rows that draw nothing on it are dropped, and
 * the axis is derived again from those left. `timelinePeriod` supplies the bounds that both steps
 * read, where an empty bound means open on that side. The functions keep no state between calls,
 * so the same arguments, with `now` passed in, give the same rows and axis.
 */
#include "Zeltara/Clinical/TimelineRules.hpp"

#include <algorithm>
#include <chrono>

#include "Zeltara/Clinical/FilterText.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::clinical {

using zelt::Date;
using zelt::Clinical::Medication;
using zelt::Clinical::MedicationKind;

// Only the custom range gets an end. The others stay open towards the future, so mentions dated
// after now can still pass `timelineEntries`.
TimelinePeriod timelinePeriod(std::string_view raw, const PeriodContext& context) {
    TimelinePeriod period;
    period.range = TimeRange::fromRawValue(raw).value_or(TimeRange::all);
    period.start = period.range.start(context);
    if (period.range == TimeRange::custom) period.end = TimeRange::customDays(context).to;
    return period;
}

namespace {

// `needle` must already be folded, since only the medication's own texts are folded here. A match
// is a substring anywhere in the name, the detail or one of the other names.
bool medicationMatches(const Medication& medication, const std::string& needle) {
    const auto has = [&needle](std::string_view text) { return folded(text).find(needle) != std::string::npos; };
    return has(medication.name) || has(medication.detail) ||
           std::any_of(medication.names.begin(), medication.names.end(), has);
}

}  // namespace

std::vector<TimelineEntry> timelineEntries(const std::vector<Medication>& medications, const TimelinePeriod& period,
                                           std::string_view filter) {
    // Folded once for the whole list; an empty needle switches the text test off below.
    const std::string needle = filter.empty() ? std::string() : folded(filter);
    std::vector<std::pair<Date, TimelineEntry>> kept;  // with the latest date, the order's key
    for (const Medication& medication : medications) {
        if (medication.kind != MedicationKind::medication) continue;
        TimelineEntry entry = TimelineEntry::of(medication);
        // Has to come before the minimum and maximum are read: for an empty list both iterators
        // are the end and must not be dereferenced.
        if (entry.dates.empty()) continue;
        const auto [earliest, latest] = std::minmax_element(entry.dates.begin(), entry.dates.end());
        // Tests whether the span from first to last mention overlaps the period, bounds included,
        // not whether a mention falls inside it. Mentions in January and December therefore pass
        // for a period in June; `timelineShown` decides later whether such a row has anything to
        // draw.
        if (period.start && *latest < *period.start) continue;
        if (period.end && *earliest > *period.end) continue;
        if (!needle.empty() && !medicationMatches(medication, needle)) continue;
        // `latest` points into `entry.dates`, so the date is copied out before the entry is moved
        // away.
        const Date last = *latest;
        kept.emplace_back(last, std::move(entry));
    }
    // The active flag outranks the date: a current medication last mentioned in 2019 stands above
    // a stopped one from 2023. Equal keys keep the order of the medication list. The comparison
    // dereferences `med` unchecked, so each entry must carry one.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.second.med->isActive != b.second.med->isActive) return a.second.med->isActive;
        return a.first > b.first;
    });
    std::vector<TimelineEntry> entries;
    entries.reserve(kept.size());
    for (auto& [latest, entry] : kept) entries.push_back(std::move(entry));
    return entries;
}

// A bound set by the period wins over the dates of the entries. With neither entries nor period
// bounds the axis runs from 90 days before now to 45 days after it, 135 days in all.
TimelineDomain timelineDomain(const std::vector<TimelineEntry>& entries, const TimelinePeriod& period, Date now) {
    constexpr auto day = std::chrono::seconds(86'400);
    std::optional<Date> earliest;
    std::optional<Date> latest;
    for (const TimelineEntry& entry : entries) {
        for (Date date : entry.dates) {
            if (!earliest || date < *earliest) earliest = date;
            if (!latest || date > *latest) latest = date;
        }
    }
    TimelineDomain domain;
    // The 90 days are taken off only when the period has no start: an earliest mention on 1 April
    // in a common year puts the lower end on 1 January, while a given start is used as it is. The
    // extra day on the end keeps the period's last day on the axis.
    domain.lower = period.start ? *period.start : earliest.value_or(now) - 90 * day;
    domain.upper = period.end ? *period.end + day : now + 45 * day;
    // All time holds the mentions ahead as well: the axis ends after the latest one.
    if (!period.start && !period.end && latest && *latest + 45 * day > domain.upper) domain.upper = *latest + 45 * day;
    // Keeps the axis at a positive width, for example when a custom period starts several days
    // after it ends: it then shows one day from the start.
    if (domain.lower >= domain.upper) domain.upper = domain.lower + day;
    return domain;
}

TimelineShown timelineShown(const std::vector<Medication>& medications, const TimelinePeriod& period,
                            std::string_view filter, Date now) {
    TimelineShown shown{timelineEntries(medications, period, filter), {}};
    // A provisional axis, needed because a row can only be tested against an axis and the axis
    // depends on the rows. With a period from 1 June and now at 30 June it ends on 14 August, so a
    // medication whose marks all lie in October passes `timelineEntries` but is dropped here.
    const TimelineDomain first = timelineDomain(shown.entries, period, now);
    std::erase_if(shown.entries, [&](const TimelineEntry& entry) { return entry.med && !drawsWithin(*entry.med, first); });
    // Without the rows left out the axis can only narrow, and it still holds every kept row's marks.
    shown.domain = timelineDomain(shown.entries, period, now);
    return shown;
}

std::string timelineCaption(std::size_t count, bool filtered, const std::string& phrase) {
    return zelt::text::counted(static_cast<std::int64_t>(count), "medication") + " " +
           (filtered ? "matching" : "mentioned") + ", " + phrase;
}

// Quotes the filter as typed, not its folded form.
TimelinePlaceholder timelinePlaceholder(const std::string& filter) {
    if (!filter.empty()) return {"No medication matches “" + filter + "”", "Clear the filter or choose a longer period."};
    return {"No medications in this period", "Choose a longer period."};
}

namespace {

std::string mentionCount(std::int64_t mentions) {
    return zelt::text::counted(mentions, "mention");
}

}  // namespace

// Joins the optional detail, the state, the number of mentions and the taken date into one line.
// Without a taken date and with two mentions it ends "; 2 mentions, never recorded as taken. Click
// to see every mention."
std::string hoverDescription(const Medication& medication) {
    std::string text = medication.name;
    if (!medication.detail.empty()) text += " · " + medication.detail;
    text += " — ";
    // The status "stopped" alone is worded with a date, that of the last mention; other status
    // texts are inserted unchanged.
    text += medication.status == "stopped" ? "stopped " + Fmt::date(medication.lastDate)
                                           : medication.status + " at the latest mention";
    text += "; " + mentionCount(medication.mentions) + ", ";
    text += medication.takenFrom ? "recorded as taken from " + Fmt::date(medication.takenFrom) : "never recorded as taken";
    text += ". Click to see every mention.";
    return text;
}

std::string timelineAccessibility(const Medication& medication) {
    std::string text = medication.name + ", " + mentionCount(medication.mentions) + ", ";
    text += medication.takenFrom ? "recorded as taken from " + Fmt::date(medication.takenFrom) + " to " +
                                       Fmt::date(medication.lastDate)
                                 : "asked about or offered, never recorded as taken";
    text += ", ";
    // The active flag takes precedence, so the status word is read out only for a medication that
    // is not active.
    text += medication.isActive ? "current" : medication.status;
    return text;
}

// The result points into `medications` and holds only while that vector lives and is not changed.
// It is null both for no id and for an id the list lacks.
const Medication* findMedication(const std::vector<Medication>& medications, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    const auto found =
        std::find_if(medications.begin(), medications.end(), [&](const Medication& m) { return m.id == *id; });
    return found == medications.end() ? nullptr : &*found;
}

}  // namespace zeltara::clinical

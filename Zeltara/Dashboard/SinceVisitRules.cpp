/*
 * Picks the visit to compare with and turns readings and averages into finished display strings. A
 * comparison that lacks one of its sides gives no line at all, not a half-filled one. Days are
 * compared as text, which is right only while they are written yyyy-MM-dd.
 */
#include "Zeltara/Dashboard/SinceVisitRules.hpp"

#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/store/Row.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Dashboard/ActivityAverages.hpp"
#include "Zeltara/Dashboard/FlaggedResults.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::dashboard {
namespace {

// One matching title is enough, since the text joins the titles of the whole day. The alternatives
// are fragments: "diabet" finds both "diabetes" and "diabetic".
bool readsLikeCheckup(const std::optional<std::string>& about) {
    static const zelt::text::Regex pattern(
        "diabet|general pract|primary care|internal medicine|family|check-?up|annual", true);
    return pattern.search(about.value_or(""));
}

std::string rounded(double value) { return Fmt::number(zelt::numbers::roundHalfAway(value, 2)); }

}  // namespace

VisitRow VisitRow::fromRow(const zelt::Row& row) {
    return {row.string("date"), row.string("title"), row.string("doc_id"), row.string("about"),
            row.integer("labs").value_or(0)};
}

// If a later read gives the day another title, the key changes too, and a choice remembered under
// the old one no longer matches.
std::string VisitRow::key() const { return date.value_or("") + "|" + title.value_or(""); }

std::string VisitRow::label() const { return Fmt::date(date) + " \u2014 " + title.value_or(""); }

std::optional<VisitRow> chooseVisit(const std::vector<VisitRow>& visits, const std::optional<std::string>& chosenKey,
                                    zelt::Date now) {
    // A key that matches no listed visit falls through to the automatic choice.
    if (chosenKey)
        for (const VisitRow& visit : visits)
            if (visit.key() == *chosenKey) return visit;
    const std::string cutoff = dayBefore(now, thirtyDays);
    std::vector<const VisitRow*> eligible;
    for (const VisitRow& visit : visits)
        if (visit.date.value_or("") <= cutoff) eligible.push_back(&visit);
    // Relies on the list being newest first. With a cutoff of 1 March and visits on 20 March, 25
    // February (no labs, no check-up words) and 10 January (3 labs), this picks 10 January;
    // without those labs or such words, 25 February is taken below.
    for (const VisitRow* visit : eligible)
        if (visit->labs >= 1 || readsLikeCheckup(visit->about)) return *visit;
    if (!eligible.empty()) return *eligible.front();
    if (!visits.empty()) return visits.front();
    return std::nullopt;
}

std::string Change::accessibleLabel() const { return name + ": " + before + " to " + after + ", " + delta; }

std::optional<Change> resultChange(std::string_view name, const std::vector<ResultReading>& newestFirst,
                                   std::string_view visitDay) {
    if (newestFirst.empty()) return std::nullopt;
    const ResultReading& newest = newestFirst.front();
    // Only the very newest reading may stand for "after"; if it has no number, older ones aren't
    // tried in its place.
    if (!newest.date || *newest.date <= visitDay || !newest.value) return std::nullopt;
    const std::string unitKey = zelt::UnitKey::of(newest.unit);
    for (const ResultReading& reading : newestFirst) {
        // For a visit on 10 February with 6.1 on 5 March, 6.4 on 20 February and 6.8 on 10
        // February, all in one unit, 20 February is skipped and 6.8 becomes "before": a reading on
        // the visit day itself counts as earlier.
        if (reading.date.value_or("") > visitDay || zelt::UnitKey::of(reading.unit) != unitKey) continue;
        // The first reading that fits decides, so one without a number ends the search.
        if (!reading.value) return std::nullopt;
        // The difference is taken from the unrounded values and may not equal that of the two
        // numbers shown: 5.104 and 5.106 round to 5.1 and 5.11, yet differ by 0.002.
        return Change{std::string(name), rounded(*reading.value), rounded(*newest.value) + " " + newest.unit.value_or(""),
                      Fmt::signedText(*newest.value - *reading.value), std::string(name)};
    }
    return std::nullopt;
}

std::vector<std::string> sinceVisitResultNames() {
    std::vector<std::string> names;
    for (std::string_view name : zelt::VisitSummary::keyResults())
        if (name != "Blood pressure") names.emplace_back(name);
    return names;
}

// `type` has to equal the type stored in health_daily, and the table's order is the order of the
// lines. Steps have no metric, so that line carries nothing to open.
const std::vector<HealthComparison>& healthComparisons() {
    static const std::vector<HealthComparison> table{
        {"Weight (kg)", "HKQuantityTypeIdentifierBodyMass", "Weight", 1},
        {"Resting heart rate (bpm)", "HKQuantityTypeIdentifierRestingHeartRate", "Resting heart rate", 0},
        {"Steps per day", "HKQuantityTypeIdentifierStepCount", std::nullopt, 0},
        {"HRV (ms)", "HKQuantityTypeIdentifierHeartRateVariabilitySDNN", "Heart rate variability (SDNN)", 0},
    };
    return table;
}

std::optional<Change> healthChange(const HealthComparison& row, std::optional<double> before,
                                   std::optional<double> recent) {
    if (!before || !recent) return std::nullopt;
    std::optional<std::string> metric;
    if (row.metric) metric = std::string(*row.metric);
    return Change{std::string(row.label), groupedFixed(*before, row.decimals), groupedFixed(*recent, row.decimals),
                  signedDifference(*recent - *before, row.decimals), metric};
}

std::string newDocumentsHeading(std::size_t count) {
    return zelt::text::counted(static_cast<std::int64_t>(count), "document") + " dated after it";
}

// A medication without a start date is dropped, as it can't be shown to be new.
std::vector<zelt::Clinical::Medication> newMedications(const std::vector<zelt::Clinical::Medication>& medications,
                                                       std::string_view visitDay) {
    std::vector<zelt::Clinical::Medication> kept;
    for (const zelt::Clinical::Medication& medication : medications)
        if (medication.kind == zelt::Clinical::MedicationKind::medication && medication.takenFrom &&
            *medication.takenFrom > visitDay)
            kept.push_back(medication);
    return kept;
}

}  // namespace zeltara::dashboard

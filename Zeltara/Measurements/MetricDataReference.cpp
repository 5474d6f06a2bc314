/*
 * Picks the printed reference range to draw behind a chart, or records why it is not drawn. The
 * range comes from document rows only and may belong to another row than the latest result, so its
 * age, form and unit are each checked against the chart. Text, unit and date are filled in before
 * those checks, because explanation() words its sentence from them. The rows are taken in group
 * order, with the first match counting as the latest.
 */
#include <cmath>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/library/UnitNormalizer.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara {
namespace {

using Row = zelt::MeasurementRow;

// A range older than this, counted back from the latest result, is not drawn.
constexpr std::chrono::seconds staleAfter{94'867'200};  // 1,098 days

// Expects trimmed text. Such a range counts as not printed, so the search moves on to an older
// row.
bool isPlaceholder(const std::string& range) {
    const std::string lowered = zelt::text::lowerComposed(range);
    return lowered == "n/a" || lowered == "na" || lowered == "-" || lowered == "\u2014";
}

}  // namespace

// An empty result, with neither band nor reason, means there is nothing to show: mixed meals, no
// dated document result in the charted unit, or no printed range.
MetricData::Reference MetricData::reference() const {
    if (!oneMealGroup()) return {};

    std::vector<const Row*> documentRows;
    for (const ReadingGroup& group : groups) {
        for (const Row& row : group) {
            if (row.source == "document") documentRows.push_back(&row);
        }
    }

    const Row* latestResult = nullptr;
    for (const Row* row : documentRows) {
        if (row->value && row->date && zelt::UnitKey::of(row->unit) == unitKey) {
            latestResult = row;
            break;
        }
    }
    if (!latestResult) return {};
    const auto latestDay = zelt::Clinical::day(latestResult->date);
    if (!latestDay) return {};

    // The first usable range wins in whatever form or unit it is. A newer range written as words
    // is therefore reported as descriptive, and an older numeric one is not searched for.
    const Row* rangeRow = nullptr;
    std::string rangeText;
    for (const Row* row : documentRows) {
        const std::string trimmed = zelt::text::trim(row->refRange.value_or(""));
        if (trimmed.empty() || isPlaceholder(trimmed)) continue;
        rangeRow = row;
        rangeText = trimmed;
        break;
    }
    if (!rangeRow) return {};

    Reference reference;
    reference.text = rangeText;
    const auto bounds = ReferenceBand::parse(rangeText);
    // One-sided ranges such as "<5" count here too, since parse returns bounds for them.
    reference.isInterval = bounds.has_value();
    reference.printedUnit = printedUnit(*rangeRow);
    reference.date = rangeRow->date;

    // Age is tested before form, so an old range in words is reported as stale. Exactly 1,098 days
    // still passes, and a range whose date gives no day skips this test.
    if (const auto rangeDay = zelt::Clinical::day(reference.date); rangeDay && *latestDay - *rangeDay > staleAfter) {
        reference.reason = Reference::Reason::stale;
        return reference;
    }
    if (!bounds) {
        reference.reason = Reference::Reason::descriptive;
        return reference;
    }

    const auto printedIn = rangeRow->unitOriginal;
    const auto printedValue = rangeRow->valueOriginal;
    const auto convert = [&](std::optional<double> bound) -> std::optional<double> {
        if (!bound) return std::nullopt;
        return zelt::UnitNormalizer::normalizeBound(name, *bound, printedIn, printedValue);
    };
    const auto low = convert(bounds->low);
    const auto high = convert(bounds->high);
    // Both printed ends must survive conversion. If only the 5.0 of "3.5-5.0" did, the band would
    // wrongly read "below 5".
    const bool lostBound = (bounds->low && !low) || (bounds->high && !high);
    if (!rangeRow->value || !rangeRow->date ||
        zelt::UnitKey::of(rangeRow->unit) != unitKey || lostBound || (!low && !high)) {
        reference.reason = Reference::Reason::incompatibleUnit;
        return reference;
    }

    ReferenceBand band;
    band.low = low;
    band.high = high;
    // Compares the unit as printed, not the row's stored unit, with the chart's, so the caption
    // can say that the numbers differ from those on paper.
    band.converted = zelt::UnitKey::of(printedIn) != unitKey;
    band.caption = "Reference " + band.text() + " " + unit + " (as printed on the " + Fmt::date(reference.date) +
                   " result" + (band.converted ? ", converted" : "") + ")";
    reference.band = std::move(band);
    return reference;
}

// Empty when no reason is set, which covers both a drawn band and the absence of any range.
std::string MetricData::Reference::explanation() const {
    if (!reason) return {};
    const std::string day = Fmt::date(date);
    switch (*reason) {
        case Reason::stale:
            return "printed " + day + ", more than three years before the latest result \u2014 not drawn on the chart";
        case Reason::descriptive:
            return "written as text on " + day + (printedUnit.empty() ? "" : ", values in " + printedUnit) +
                   " \u2014 not drawn on the chart";
        case Reason::incompatibleUnit:
            return "printed " + day + " in a unit that is not charted here \u2014 not drawn";
    }
    return {};
}

// Tries the printed unit, then a guess from the name, then the stored unit. For glucose printed as
// 90 without a unit and stored as about 5, the two values differ, so the result is "mg/dL (unit
// not printed)".
std::string MetricData::printedUnit(const Row& row) const {
    const std::string printed = zelt::text::trim(row.unitOriginal.value_or(""));
    if (!printed.empty()) return printed;
    const auto value = row.value;
    const auto original = row.valueOriginal;
    if (value && original && std::fabs(*value - *original) > 0.000001) {
        // Converted although no unit was printed: the unit the value was read in.
        const std::string n = zelt::text::lowerComposed(name);
        // These are lowercase fragments matched anywhere in the name, so "triglycerid" also finds
        // "Triglycerides".
        for (std::string_view word : {"glucose", "cholesterol", "triglycerid", "creatinine", "uric"}) {
            if (zelt::text::contains(n, word)) return "mg/dL (unit not printed)";
        }
        if (zelt::text::contains(n, "weight")) return "lb (unit not printed)";
        // Height must be the whole name, unlike the words around it, which may be part of a longer
        // one.
        if (n == "height") return "in (unit not printed)";
        if (zelt::text::contains(n, "temperature")) return "\u00B0F (unit not printed)";
        return {};
    }
    return row.unit.value_or("");
}

}  // namespace zeltara

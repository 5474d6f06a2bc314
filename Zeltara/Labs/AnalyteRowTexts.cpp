/*
 * Builds the caption and spoken label of a list row from the analyte alone, and decides whether
 * its sparkline is drawn and in which colour.
 */
#include "Zeltara/Labs/AnalyteRowTexts.hpp"

#include "Zeltara/Labs/LabsList.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"

namespace zeltara::labs {

std::string countLine(const Analyte& analyte) {
    return Fmt::counted(analyte.count, "result") + " \u00B7 " +
           Fmt::date(analyte.last);
}

std::string rowAccessibilityLabel(const Analyte& analyte) {
    std::string label = analyte.name + ", latest " + analyte.latestText + " on " + Fmt::date(analyte.last);
    // Uses the test that also puts the badge in the painted row, so both agree.
    if (isFlaggedWord(analyte.latestFlag)) label += ", flagged " + *analyte.latestFlag;
    return label;
}

bool showsSparkline(const Analyte& analyte) { return analyte.spark.size() >= 3; }

Color sparklineColor(const Analyte& analyte) {
    return analyte.hasDocs ? SeriesColor::documents : SeriesColor::appleHealth;
}

}  // namespace zeltara::labs

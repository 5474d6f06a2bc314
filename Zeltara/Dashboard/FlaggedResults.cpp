/*
 * Selects the analytes whose latest reading carries one of three flag words and is recent enough,
 * and words a single one for a screen reader. Days are compared as yyyy-MM-dd text, whose
 * alphabetical order is also date order.
 */
#include "Zeltara/Dashboard/FlaggedResults.hpp"

#include <algorithm>
#include <chrono>

#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::dashboard {
namespace {

constexpr long long flaggedWindowSeconds = 94'867'200;  // 1,098 days

// The match is exact and case-sensitive, so "High" does not count; a missing flag never matches.
bool isFlagWord(const std::optional<std::string>& flag) {
    return flag && (*flag == "high" || *flag == "low" || *flag == "abnormal");
}

}  // namespace

std::string dayBefore(zelt::Date now, long long seconds) {
    return zelt::ISO::day(std::chrono::time_point_cast<zelt::Instant::duration>(now - std::chrono::seconds(seconds)));
}

std::vector<Analyte> flaggedResults(const std::vector<Analyte>& analytes, zelt::Date now) {
    const std::string cutoff = dayBefore(now, flaggedWindowSeconds);
    std::vector<Analyte> kept;
    // The cutoff day itself still counts. An analyte without a last date compares as empty text,
    // which sorts before any day, so it is dropped.
    for (const Analyte& analyte : analytes)
        if (isFlagWord(analyte.latestFlag) && analyte.last.value_or("") >= cutoff) kept.push_back(analyte);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Analyte& a, const Analyte& b) { return a.last.value_or("") > b.last.value_or(""); });
    return kept;
}

std::string flaggedAccessibleLabel(const Analyte& analyte) {
    return analyte.name + ", " + analyte.latestText + ", flagged " + analyte.latestFlag.value_or("") + " on " +
           Fmt::date(analyte.last);
}

}  // namespace zeltara::dashboard

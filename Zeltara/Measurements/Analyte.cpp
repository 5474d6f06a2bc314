#include "Zeltara/Measurements/Analyte.hpp"

namespace zeltara {

const std::map<std::string, std::string, std::less<>>& Analyte::dailyExtras() {
    static const std::map<std::string, std::string, std::less<>> extras = {
        {"Heart rate", "HKQuantityTypeIdentifierHeartRate"},
        {"Heart rate recovery (1 min)", "HKQuantityTypeIdentifierHeartRateRecoveryOneMinute"},
    };
    return extras;
}

const std::string& Analyte::dailyExtrasSQL() {
    static const std::string sql =
        "SELECT date, ? AS name, value, unit, 'apple_health_daily' AS source, 'daily average' AS detail, NULL AS doc_id, "
        "NULL AS page,\n"
        "       NULL AS flag, NULL AS value_text, NULL AS ref_range, NULL AS at, NULL AS metadata, NULL AS unit_original,\n"
        "       NULL AS value_original, NULL AS doc_date\n"
        "  FROM health_daily WHERE type = ? AND value IS NOT NULL";
    return sql;
}

bool Analyte::oldestFirst(const zelt::Row& a, const zelt::Row& b) {
    const std::string dateA = a.string("date").value_or("");
    const std::string dateB = b.string("date").value_or("");
    if (dateA != dateB) return dateA < dateB;
    const bool valuedA = a.real("value").has_value();
    const bool valuedB = b.real("value").has_value();
    if (valuedA != valuedB) return !valuedA;
    const std::string clockA = a.string("at").value_or(dateA + "T99");
    const std::string clockB = b.string("at").value_or(dateB + "T99");
    if (clockA != clockB) return clockA < clockB;
    return a.string("source") != "document" && b.string("source") == "document";
}

}  // namespace zeltara

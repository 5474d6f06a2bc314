#include "Zeltara/Measurements/Analyte.hpp"

namespace zeltara {

const std::map<std::string, std::string, std::less<>>& Analyte::dailyExtras() {
    static const std::map<std::string, std::string, std::less<>> extras = {
        {"Heart rate", "HKQuantityTypeIdentifierHeartRate"},
        {"Heart rate recovery (1 min)", "HKQuantityTypeIdentifierHeartRateRecoveryOneMinute"},
    };
    return extras;
}

bool Analyte::oldestFirst(const zelt::MeasurementRow& a, const zelt::MeasurementRow& b) {
    const std::string dateA = a.date.value_or("");
    const std::string dateB = b.date.value_or("");
    if (dateA != dateB) return dateA < dateB;
    const bool valuedA = a.value.has_value();
    const bool valuedB = b.value.has_value();
    if (valuedA != valuedB) return !valuedA;
    const std::string clockA = a.at.value_or(dateA + "T99");
    const std::string clockB = b.at.value_or(dateB + "T99");
    if (clockA != clockB) return clockA < clockB;
    return a.source != "document" && b.source == "document";
}

}  // namespace zeltara

/*
 * Holds the table of daily series that loadAll reads in addition to the stored rows, and the
 * ordering by which analyteOf sorts a measurement's rows.
 */
#include "Zeltara/Measurements/Analyte.hpp"

#include <string_view>

namespace zeltara {

const std::map<std::string, std::string, std::less<>>& Analyte::dailyExtras() {
    static const std::map<std::string, std::string, std::less<>> extras = {
        {"Heart rate", "HKQuantityTypeIdentifierHeartRate"},
        {"Heart rate recovery (1 min)", "HKQuantityTypeIdentifierHeartRateRecoveryOneMinute"},
    };
    return extras;
}

// Compares by date, then puts rows without a value before those with one, then compares times, and
// puts documents last. A missing date counts as empty and sorts as oldest.
bool Analyte::oldestFirst(const zelt::MeasurementRow& a, const zelt::MeasurementRow& b) {
    // Called O(n log n) times over every stored reading: nothing is copied unless a row has no time.
    const std::string_view dateA = a.date ? std::string_view(*a.date) : std::string_view();
    const std::string_view dateB = b.date ? std::string_view(*b.date) : std::string_view();
    if (dateA != dateB) return dateA < dateB;
    const bool valuedA = a.value.has_value();
    const bool valuedB = b.value.has_value();
    if (valuedA != valuedB) return !valuedA;
    if (a.at && b.at) {
        if (*a.at != *b.at) return *a.at < *b.at;
    } else {
        // A row without a time sorts after the timed ones of its day: "2024-03-01T99" is greater
        // than "2024-03-01T08:15".
        const std::string clockA = a.at.value_or(std::string(dateA) + "T99");
        const std::string clockB = b.at.value_or(std::string(dateB) + "T99");
        if (clockA != clockB) return clockA < clockB;
    }
    return a.source != "document" && b.source == "document";
}

}  // namespace zeltara

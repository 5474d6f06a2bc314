/*
 * Supplies the fixed lists of health type keys and turns a key into its stored row or its display
 * text. The two named lists feed the group table, and the flat key list is built from that table,
 * so a key added to a group reaches both. Rows read from the store are first indexed by typeInfo;
 * infoOf and displayName then look keys up in that index. The lists are function-local statics,
 * built on the first call and returned by reference after that.
 */
#include "Zeltara/Health/ActivityGroups.hpp"

#include "ZeltCore/health/Catalogue.hpp"

namespace zeltara::activity {

const std::vector<std::string>& activityGroup() {
    static const std::vector<std::string> keys{
        "HKQuantityTypeIdentifierStepCount",          "HKQuantityTypeIdentifierActiveEnergyBurned",
        "HKQuantityTypeIdentifierAppleExerciseTime",  "StandHours",
        "HKQuantityTypeIdentifierDistanceWalkingRunning", "HKQuantityTypeIdentifierFlightsClimbed",
        "HKQuantityTypeIdentifierTimeInDaylight",     "HKQuantityTypeIdentifierDistanceCycling"};
    return keys;
}

const std::vector<std::string>& heartGroup() {
    static const std::vector<std::string> keys{
        "HKQuantityTypeIdentifierHeartRate",
        "HKQuantityTypeIdentifierRestingHeartRate",
        "HKQuantityTypeIdentifierWalkingHeartRateAverage",
        "HKQuantityTypeIdentifierHeartRateVariabilitySDNN",
        "HKQuantityTypeIdentifierHeartRateRecoveryOneMinute",
        "HKQuantityTypeIdentifierVO2Max",
        "HKQuantityTypeIdentifierRespiratoryRate",
        "HKQuantityTypeIdentifierOxygenSaturation"};
    return keys;
}

const std::vector<TypeGroup>& groups() {
    // The initializer copies the key lists, so this table owns its strings and doesn't refer back
    // to the two statics above.
    static const std::vector<TypeGroup> all{
        {"Activity", activityGroup()},
        {"Workouts", {"workouts"}},
        {"Heart & breathing", heartGroup()},
        {"Sleep & mind", {"SleepAsleep", "SleepInBed", "MindfulMinutes"}},
        {"Mobility",
         {"HKQuantityTypeIdentifierWalkingSpeed", "HKQuantityTypeIdentifierWalkingStepLength",
          "HKQuantityTypeIdentifierWalkingAsymmetryPercentage", "HKQuantityTypeIdentifierAppleWalkingSteadiness",
          "HKQuantityTypeIdentifierSixMinuteWalkTestDistance"}}};
    return all;
}

const std::vector<std::string>& allTypes() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        // Nothing removes duplicates here: a key placed in two groups would come out twice.
        for (const TypeGroup& group : groups()) out.insert(out.end(), group.keys.begin(), group.keys.end());
        return out;
    }();
    return keys;
}

TypeInfo typeInfo(const std::vector<zelt::Row>& types) {
    TypeInfo info;
    // emplace leaves an existing entry alone, so the order of the rows decides which one is kept
    // when a type repeats.
    for (const zelt::Row& row : types) info.emplace(row.string("type").value_or(""), row);
    return info;
}

const zelt::Row* infoOf(const TypeInfo& info, std::string_view key) {
    // Blood pressure is a screen key without a row under that name, hence the swap. The returned
    // pointer leads into info and is valid no longer than that map entry.
    const auto found = info.find(key == "BloodPressure" ? systolic : key);
    return found == info.end() ? nullptr : &found->second;
}

std::string displayName(std::string_view key, const TypeInfo& info) {
    if (key == "BloodPressure") return "Blood pressure";
    if (key == "workouts") return "Workouts";
    if (key == "ecg") return "ECG recordings";
    if (key == "events") return "Heart notifications";
    const auto found = info.find(key);
    if (found != info.end()) {
        // A row whose name is null falls through to the catalogue, just as a missing row does.
        if (auto name = found->second.string("name")) return *name;
    }
    // Not stored yet (a first import writes the days before the types): the name the import
    // stores for a type it knows.
    const auto& known = zelt::health::catalogue();
    if (const auto entry = known.find(std::string(key)); entry != known.end()) return entry->second.name;
    return std::string(key);
}

}  // namespace zeltara::activity

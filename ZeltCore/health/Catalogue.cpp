/*
 * Describes the types of health readings and brings their values to common units. The `entries`
 * array is the source of the descriptions: the first call of `catalogue` turns it into a hash map,
 * and `info` looks types up there, deriving a description from the identifier when there is none.
 * `normalize` does not consult that table: it picks a conversion by the type's name first and by
 * the unit after that. A type added to the array therefore gets no conversion of its own until
 * `normalize` is extended too.
 */
#include "ZeltCore/health/Catalogue.hpp"

#include <array>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::health {
namespace {

constexpr std::string_view quantityPrefix = "HKQuantityTypeIdentifier";

// Plain pointers and a flag, so that the whole table can be a compile-time constant; `catalogue`
// makes the strings from it.
struct Entry {
    const char* type;
    const char* name;
    const char* kind;
    const char* measurement;  // nullptr: none
    bool raw;
};

constexpr const char* discrete = "discrete";
constexpr const char* cumulative = "cumulative";
constexpr const char* sample = "sample";
constexpr const char* daily = "daily";

// The size must equal the number of rows: a larger one would leave entries with a null type, from
// which no string can be built. In this table each row with a measurement is also raw, and no
// cumulative row is. The last four keys carry no "HK" prefix and are matched exactly as written
// here.
constexpr std::array<Entry, 46> entries{{
    {"HKQuantityTypeIdentifierBodyMass", "Weight", discrete, sample, true},
    {"HKQuantityTypeIdentifierBodyMassIndex", "BMI", discrete, sample, true},
    {"HKQuantityTypeIdentifierBodyFatPercentage", "Body fat", discrete, sample, true},
    {"HKQuantityTypeIdentifierLeanBodyMass", "Lean body mass", discrete, sample, true},
    {"HKQuantityTypeIdentifierHeight", "Height", discrete, sample, true},
    {"HKQuantityTypeIdentifierWaistCircumference", "Waist circumference", discrete, sample, true},
    {"HKQuantityTypeIdentifierBloodPressureSystolic", "Blood pressure systolic", discrete, sample, true},
    {"HKQuantityTypeIdentifierBloodPressureDiastolic", "Blood pressure diastolic", discrete, sample, true},
    {"HKQuantityTypeIdentifierBloodGlucose", "Glucose", discrete, sample, true},
    {"HKQuantityTypeIdentifierVO2Max", "VO2 max", discrete, sample, true},
    {"HKQuantityTypeIdentifierBodyTemperature", "Temperature", discrete, sample, true},
    {"HKQuantityTypeIdentifierAppleSleepingWristTemperature", "Wrist temperature (sleep)", discrete, sample, true},
    {"HKQuantityTypeIdentifierRestingHeartRate", "Resting heart rate", discrete, daily, true},
    {"HKQuantityTypeIdentifierHeartRateVariabilitySDNN", "Heart rate variability (SDNN)", discrete, daily, true},
    {"HKQuantityTypeIdentifierWalkingHeartRateAverage", "Walking heart rate", discrete, daily, true},
    {"HKQuantityTypeIdentifierOxygenSaturation", "SpO2", discrete, daily, true},
    {"HKQuantityTypeIdentifierRespiratoryRate", "Respiratory rate", discrete, daily, true},
    {"HKQuantityTypeIdentifierHeartRateRecoveryOneMinute", "Heart rate recovery (1 min)", discrete, nullptr, true},
    {"HKQuantityTypeIdentifierSixMinuteWalkTestDistance", "Six-minute walk distance", discrete, nullptr, true},
    {"HKQuantityTypeIdentifierAppleWalkingSteadiness", "Walking steadiness", discrete, nullptr, true},
    {"HKQuantityTypeIdentifierEstimatedWorkoutEffortScore", "Workout effort score", discrete, nullptr, true},
    {"HKQuantityTypeIdentifierHeartRate", "Heart rate", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierStepCount", "Steps", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierActiveEnergyBurned", "Active energy", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierBasalEnergyBurned", "Resting energy", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierDistanceWalkingRunning", "Walking + running distance", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierDistanceCycling", "Cycling distance", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierDistanceSwimming", "Swimming distance", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierFlightsClimbed", "Flights climbed", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierAppleExerciseTime", "Exercise minutes", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierAppleStandTime", "Stand minutes", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierTimeInDaylight", "Time in daylight", cumulative, nullptr, false},
    {"HKQuantityTypeIdentifierPhysicalEffort", "Physical effort", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierWalkingSpeed", "Walking speed", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierWalkingStepLength", "Step length", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierWalkingDoubleSupportPercentage", "Double support time", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierWalkingAsymmetryPercentage", "Walking asymmetry", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierEnvironmentalAudioExposure", "Environmental sound level", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierHeadphoneAudioExposure", "Headphone audio level", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierStairAscentSpeed", "Stair speed (up)", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierStairDescentSpeed", "Stair speed (down)", discrete, nullptr, false},
    {"HKQuantityTypeIdentifierEnvironmentalSoundReduction", "Sound reduction", discrete, nullptr, false},
    {"SleepAsleep", "Sleep (asleep)", cumulative, nullptr, false},
    {"SleepInBed", "Sleep (in bed)", cumulative, nullptr, false},
    {"StandHours", "Stand hours", cumulative, nullptr, false},
    {"MindfulMinutes", "Mindful minutes", cumulative, nullptr, false},
}};

// These two compare ASCII ranges, so the result does not depend on the locale, and digits count as
// neither.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// "HKCategoryTypeIdentifierHighHeartRateEvent" -> "High heart rate event".
std::string derivedName(std::string_view type) {
    std::string bare = text::replaceAll(std::string(type), quantityPrefix, "");
    bare = text::replaceAll(std::move(bare), "HKCategoryTypeIdentifier", "");
    bare = text::replaceAll(std::move(bare), "HKDataType", "");
    std::string spaced;
    for (std::size_t i = 0; i < bare.size(); ++i) {
        spaced += bare[i];
        // A space goes in only where a small letter meets a capital: "RunningPower" becomes
        // "Running Power" and ends as "Running power". A run of capitals or a digit gets none, so
        // "VO2Max" would stay one word.
        if (isLower(bare[i]) && i + 1 < bare.size() && isUpper(bare[i + 1])) spaced += ' ';
    }
    return text::upperFirst(text::lower(spaced));
}

// Every "<...>" part removed: "mmol<180.1558800000541>/L" is "mmol/L".
std::string cleanUnit(std::string_view unit) {
    std::string out;
    // Text is only ever removed, so the length of the input is enough room.
    out.reserve(unit.size());
    std::size_t i = 0;
    while (i < unit.size()) {
        if (unit[i] == '<') {
            const std::size_t close = unit.find('>', i + 1);
            // A "<" that is never closed is no such part and is copied like any other character.
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        out += unit[i++];
    }
    return out;
}

// Compares whole names, so "BodyMass" does not also catch "BodyMassIndex".
bool oneOf(std::string_view value, std::initializer_list<std::string_view> options) {
    for (const std::string_view option : options) {
        if (value == option) return true;
    }
    return false;
}

}  // namespace

const std::unordered_map<std::string, TypeInfo>& catalogue() {
    // Built once, at the first call; the language makes that safe when several threads arrive
    // together. The returned reference stays good until the program ends.
    static const std::unordered_map<std::string, TypeInfo> table = [] {
        std::unordered_map<std::string, TypeInfo> map;
        for (const Entry& entry : entries) {
            std::optional<std::string> measurement;
            // A null pointer must not reach the string's constructor, so "none" becomes an empty
            // optional here.
            if (entry.measurement) measurement = entry.measurement;
            map.emplace(entry.type, TypeInfo{entry.name, entry.kind, std::move(measurement), entry.raw});
        }
        return map;
    }();
    return table;
}

TypeInfo info(std::string_view type) {
    const auto& table = catalogue();
    // The map has no lookup by view, hence the temporary string. The caller gets a copy of the
    // entry.
    if (const auto found = table.find(std::string(type)); found != table.end()) return found->second;
    // A type not in the table is never taken as cumulative: it is a category by its prefix, or
    // else discrete. It is kept raw and has no measurement.
    const std::string kind = type.starts_with("HKCategory") ? "category" : "discrete";
    return TypeInfo{derivedName(type), kind, std::nullopt, true};
}

// The order of the tests matters: a rule for the type returns before the general unit rules below
// are reached. The returned unit is the fixed one of the rule, or the cleaned text of the export
// where no rule applies.
Normalized normalize(std::string_view type, double value, std::string_view rawUnit) {
    std::string unit = cleanUnit(rawUnit);
    std::string_view bare = type;
    // Declared outside the `if` because `bare` becomes a view into it and is used to the end of
    // the method.
    std::string stripped;
    if (bare.find(quantityPrefix) != std::string_view::npos) {
        stripped = text::replaceAll(std::string(type), quantityPrefix, "");
        bare = stripped;
    }

    if (oneOf(bare, {"OxygenSaturation", "BodyFatPercentage", "WalkingDoubleSupportPercentage",
                     "WalkingAsymmetryPercentage", "AppleWalkingSteadiness"})) {
        // A value up to and including 1 is taken as a fraction: 0.97 becomes 97, and 1 becomes
        // 100. A larger one is taken as a percentage already, so 97 stays 97.
        return {value <= 1 ? value * 100 : value, "%"};
    }
    if (oneOf(bare, {"BodyMass", "LeanBodyMass"})) {
        // 150 lb becomes 68.0388555 kg; with another unit both number and unit pass through.
        if (unit == "lb") return {value * 0.45359237, "kg"};
        return {value, unit};
    }
    if (bare == "BloodGlucose") {
        // The factor turns 90.08 mg/dL into 5 mmol/L. The unit is compared in lower case, so
        // "mg/dL" matches; with any other unit the number is kept.
        return {text::lower(unit) == "mg/dl" ? value / 18.016 : value, "mmol/L"};
    }
    if (bare == "Height") {
        // 1.8 m gives 180 cm, 70 in gives 177.8 cm and 6 ft gives 182.88 cm.
        if (unit == "m") return {value * 100, "cm"};
        if (unit == "in") return {value * 2.54, "cm"};
        if (unit == "ft") return {value * 30.48, "cm"};
        return {value, unit};
    }
    // In this and the next rules only the unit's name is set; the number stays as it came.
    if (oneOf(bare, {"BloodPressureSystolic", "BloodPressureDiastolic"})) return {value, "mmHg"};
    if (bare == "BodyMassIndex") return {value, "kg/m²"};
    if (oneOf(bare, {"HeartRate", "RestingHeartRate", "WalkingHeartRateAverage", "HeartRateRecoveryOneMinute"})) {
        return {value, "bpm"};
    }
    if (bare == "RespiratoryRate") return {value, "breaths/min"};
    // From here the unit alone decides, for types not handled above: 5 mi becomes 8.04672 km, and
    // 418.4 kJ becomes 100 kcal.
    if (unit == "mi") return {value * 1.609344, "km"};
    if (unit == "kJ") return {value / 4.184, "kcal"};
    // "Cal" with a capital is the kilocalorie, so only the name changes. The comparison heeds
    // case, so "cal" is not caught.
    if (unit == "Cal") return {value, "kcal"};
    // The subtraction comes first and is done in floating point, so 5 / 9 is never an integer
    // division: 98.6 gives 66.6 * 5 / 9 = 37.
    if (unit == "degF") return {(value - 32) * 5 / 9, "°C"};
    if (unit == "degC") return {value, "°C"};
    return {value, unit};
}

}  // namespace zelt::health

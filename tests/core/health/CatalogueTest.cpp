/*
 * Pins how a health type is described and how its readings are brought to one unit. The first test
 * asks info() for types by identifier and compares whole TypeInfo values. The second sends type,
 * value and unit through normalize() and checks the number and the unit apart. Neither test keeps
 * state, so the rows can be read and extended one by one.
 */
#include "ZeltCore/health/Catalogue.hpp"

#include <gtest/gtest.h>

namespace zelt::health {
namespace {

TEST(HealthCatalogue, KnowsItsTypesAndDerivesTheOthers) {
    // An exact count, so adding or dropping a catalogue entry means changing this number too.
    EXPECT_EQ(catalogue().size(), 46u);
    EXPECT_EQ(info("HKQuantityTypeIdentifierBodyMass"), (TypeInfo{"Weight", "discrete", "sample", true}));
    EXPECT_EQ(info("HKQuantityTypeIdentifierRestingHeartRate"),
              (TypeInfo{"Resting heart rate", "discrete", "daily", true}));
    EXPECT_EQ(info("HKQuantityTypeIdentifierStepCount"), (TypeInfo{"Steps", "cumulative", std::nullopt, false}));
    EXPECT_EQ(info("SleepAsleep"), (TypeInfo{"Sleep (asleep)", "cumulative", std::nullopt, false}));
    EXPECT_EQ(info("HKCategoryTypeIdentifierHighHeartRateEvent"),
              (TypeInfo{"High heart rate event", "category", std::nullopt, true}));
    // The label is the identifier without its prefix, split at the capitals and lowercased after
    // the first letter, so VitaminC ends as "vitamin c".
    EXPECT_EQ(info("HKQuantityTypeIdentifierDietaryVitaminC"),
              (TypeInfo{"Dietary vitamin c", "discrete", std::nullopt, true}));
    EXPECT_EQ(info("HKDataTypeSleepDurationGoal"), (TypeInfo{"Sleep duration goal", "discrete", std::nullopt, true}));
}

TEST(HealthCatalogue, NormalisesValuesAndUnits) {
    // The unit alone does not settle the result: "count/min" becomes bpm for heart rate but
    // breaths/min for respiratory rate, and "count" becomes kg/m² for body mass index yet stays
    // for steps. A unit with no conversion, such as yd for height, passes through with its value.
    const struct {
        std::string type;
        // For "%" a value of 1 still counts as a fraction and gives 100, while 97 is taken as a
        // percentage already.
        double value;
        std::string unit;
        Normalized expected;
    } cases[] = {
        {"HKQuantityTypeIdentifierOxygenSaturation", 0.97, "%", {97, "%"}},
        {"HKQuantityTypeIdentifierOxygenSaturation", 97, "%", {97, "%"}},
        {"HKQuantityTypeIdentifierOxygenSaturation", 1, "%", {100, "%"}},
        {"HKQuantityTypeIdentifierAppleWalkingSteadiness", 0.5, "%", {50, "%"}},
        {"HKQuantityTypeIdentifierBodyMass", 176, "lb", {176 * 0.45359237, "kg"}},
        {"HKQuantityTypeIdentifierBodyMass", 80, "kg", {80, "kg"}},
        {"HKQuantityTypeIdentifierBloodGlucose", 99, "mg/dL", {99 / 18.016, "mmol/L"}},
        {"HKQuantityTypeIdentifierBloodGlucose", 5.5, "mmol<180.1558800000541>/L", {5.5, "mmol/L"}},
        {"HKQuantityTypeIdentifierHeight", 1.8, "m", {180, "cm"}},
        {"HKQuantityTypeIdentifierHeight", 70, "in", {177.8, "cm"}},
        {"HKQuantityTypeIdentifierHeight", 6, "ft", {6 * 30.48, "cm"}},
        {"HKQuantityTypeIdentifierHeight", 180, "cm", {180, "cm"}},
        {"HKQuantityTypeIdentifierHeight", 2, "yd", {2, "yd"}},
        {"HKQuantityTypeIdentifierBloodPressureSystolic", 120, "mmHg", {120, "mmHg"}},
        {"HKQuantityTypeIdentifierBodyMassIndex", 24, "count", {24, "kg/m²"}},
        {"HKQuantityTypeIdentifierHeartRate", 60, "count/min", {60, "bpm"}},
        {"HKQuantityTypeIdentifierRespiratoryRate", 14, "count/min", {14, "breaths/min"}},
        {"HKQuantityTypeIdentifierBodyTemperature", 98.6, "degF", {37, "°C"}},
        {"HKQuantityTypeIdentifierBodyTemperature", 36.6, "degC", {36.6, "°C"}},
        {"HKQuantityTypeIdentifierDistanceWalkingRunning", 2, "mi", {2 * 1.609344, "km"}},
        {"HKQuantityTypeIdentifierActiveEnergyBurned", 418.4, "kJ", {100, "kcal"}},
        {"HKQuantityTypeIdentifierActiveEnergyBurned", 100, "Cal", {100, "kcal"}},
        {"HKQuantityTypeIdentifierStepCount", 10, "count", {10, "count"}},
    };
    for (const auto& c : cases) {
        const Normalized got = normalize(c.type, c.value, c.unit);
        // Conversions such as (98.6 - 32) * 5 / 9 need not hit 37 exactly in floating point, hence
        // the tolerance; the unit must match to the byte.
        EXPECT_NEAR(got.value, c.expected.value, 1e-9) << c.type << " " << c.unit;
        EXPECT_EQ(got.unit, c.expected.unit) << c.type << " " << c.unit;
    }
}

}  // namespace
}  // namespace zelt::health

/*
 * Hashes the contents of the health tables into one text, and builds a large export whose every
 * value follows from the day and the time. As nothing in the export depends on the clock or on
 * chance, two imports of it can be compared by their digests alone. The digest reads each table in
 * a fixed order and writes each value in a form that cannot be mistaken for another.
 */
#include "tests/support/HealthTables.hpp"

#include <cstdio>
#include <cstring>

#include "ZeltCore/platform/Sha256.hpp"
#include "ZeltCore/store/Database.hpp"

namespace zelt::test {
namespace {

// Every query needs an ORDER BY, or equal tables could give different digests. Where the columns
// are not named, a column added to the table changes the digest as well.
constexpr const char* healthTableQueries[] = {
    "SELECT * FROM health_samples ORDER BY id",
    "SELECT * FROM health_daily ORDER BY date, type",
    "SELECT * FROM health_types ORDER BY type",
    "SELECT * FROM health_workouts ORDER BY key",
    "SELECT * FROM health_ecg ORDER BY file",
    "SELECT * FROM health_profile ORDER BY key",
    "SELECT id, file, file_size, export_date, mode, cutoff, records_seen, samples_added, days_updated, "
    "workouts_added, ecg_added FROM health_imports ORDER BY id",
};

std::string digestText(const SQLValue& value) {
    switch (value.kind()) {
    case SQLValue::Kind::integer:
        return "i" + std::to_string(std::get<std::int64_t>(value.value));
    case SQLValue::Kind::real: {
        char bits[32];
        // %a writes the double in hexadecimal without rounding, so values that differ in their
        // last bit differ here too; 0.5 becomes "r0x1p-1".
        std::snprintf(bits, sizeof bits, "r%a", std::get<double>(value.value));
        return bits;
    }
    case SQLValue::Kind::text:
        // The length in front keeps a text that holds the separator apart from two values: "a|b"
        // becomes "t3:a|b".
        return "t" + std::to_string(std::get<std::string>(value.value).size()) + ":" +
               std::get<std::string>(value.value);
    case SQLValue::Kind::null:
        break;
    }
    return "n";
}

// Each month gets 28 days, so no date is invalid: day 0 is 2026-03-01, day 27 is 2026-03-28 and
// day 28 is 2026-04-01. The month stays within the year up to day 279.
std::string exportTime(int day, int minute) {
    char text[64];
    std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d:00 +0200", 3 + day / 28, 1 + day % 28, minute / 60,
                  minute % 60);
    return text;
}

}  // namespace

std::string healthTablesDigest(Database& db) {
    Sha256 hasher;
    for (const char* query : healthTableQueries) {
        // The query's text goes in first, so equal rows moved from one table to another still
        // change the digest.
        hasher.update(query);
        for (const Row& row : db.query(query, {})) {
            for (const SQLValue& value : row.values) hasher.update(digestText(value) + "|");
            hasher.update("\n");
        }
    }
    return hasher.finish();
}

HealthExport glucoseSensorExport(int days) {
    HealthExport data;
    data.exportDate = "2026-06-30 08:00:00 +0200";
    data.add(R"(<Me HKCharacteristicTypeIdentifierDateOfBirth="1975-07-09" )"
             R"(HKCharacteristicTypeIdentifierBloodType="HKBloodTypeAPositive"/>)");
    for (int day = 0; day < days; ++day) {
        for (int minute = 0; minute < 1440; minute += 5) {
            // The values run from 70 to 179 and change with day and time: day 0 starts with 70,
            // then 83 five minutes later.
            HealthRecord glucose{"HKQuantityTypeIdentifierBloodGlucose",
                                 exportTime(day, minute),
                                 exportTime(day, minute + 5),
                                 std::to_string(70 + (day * 7 + minute / 5 * 13) % 110),
                                 "mg/dL",
                                 "Glucose sensor"};
            // True for minutes 0, 50, 100 and so on up to 1400, 29 readings a day. These records
            // take the form that spans several lines, so the import meets both forms mixed.
            if (minute % 50 == 0) glucose.metadata = {{"HKMetadataKeyBloodGlucoseMealTime", "1"}, {"Note", "a/b"}};
            data.add(glucose);
        }
        for (int hour = 6; hour < 22; ++hour) {
            // The heart rate has no end time and lies at seven minutes past the hour, for the 16
            // hours from 6 to 21.
            data.add(HealthRecord{"HKQuantityTypeIdentifierHeartRate", exportTime(day, hour * 60 + 7), std::nullopt,
                                  std::to_string(55 + (day + hour) % 40), "count/min"});
            // Phone and watch report the same hour with different counts, on day 0 at six o'clock
            // 600 and 540 steps, so their samples overlap in time.
            data.add(HealthRecord{"HKQuantityTypeIdentifierStepCount", exportTime(day, hour * 60),
                                  exportTime(day, hour * 60 + 59), std::to_string(100 * hour + day), "count", "Phone"});
            data.add(HealthRecord{"HKQuantityTypeIdentifierStepCount", exportTime(day, hour * 60),
                                  exportTime(day, hour * 60 + 59), std::to_string(90 * hour + day), "count", "Watch"});
            // Hours divisible by three are idle: 6 of the 16 each day.
            data.add(HealthRecord{
                "HKCategoryTypeIdentifierAppleStandHour", exportTime(day, hour * 60), exportTime(day, hour * 60 + 59),
                hour % 3 ? "HKCategoryValueAppleStandHourStood" : "HKCategoryValueAppleStandHourIdle"});
        }
        data.add(HealthRecord{"HKCategoryTypeIdentifierSleepAnalysis", exportTime(day, 0), exportTime(day, 420),
                              "HKCategoryValueSleepAnalysisAsleepCore"});
    }
    // A record met twice is stored once.
    data.add(HealthRecord{"HKQuantityTypeIdentifierBloodGlucose", exportTime(0, 0), exportTime(0, 5), "70", "mg/dL",
                          "Glucose sensor"});
    // Raw lines, because HealthRecord writes only Record elements. The tag stays open until
    // "</Workout>" below, so the statistics must be added in between to be its children.
    data.add(R"(<Workout workoutActivityType="HKWorkoutActivityTypeRunning" duration="31.5" durationUnit="min" )"
             R"(sourceName="Watch" startDate="2026-03-02 18:00:00 +0200" endDate="2026-03-02 18:31:30 +0200">)");
    data.add(R"(<WorkoutStatistics type="HKQuantityTypeIdentifierDistanceWalkingRunning" sum="5.2" unit="km"/>)");
    data.add(
        R"(<WorkoutStatistics type="HKQuantityTypeIdentifierHeartRate" average="151" maximum="176" unit="count/min"/>)");
    data.add("</Workout>");
    data.entries = {{"apple_health_export/electrocardiograms/ecg_2026-03-02.csv",
                     ecgCSV({"Recorded Date,2026-03-02 10:00:00 +0200", "Sample Rate,512 hertz"}, {"1", "2", "3"})}};
    return data;
}

}  // namespace zelt::test

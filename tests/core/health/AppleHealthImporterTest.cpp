/*
 * Runs the Apple Health importer on export archives built in a temporary Medical folder and checks
 * what ends up in the library's health tables. mayExport() is the base that many tests import
 * first and then vary by date, records or damage. The importer's path is covered from start to
 * end: a full import, a delta from a cutoff, skipping an export that isn't newer, refusing a file
 * that is no export, and stopping on request. Finding exports in the folder and deciding which are
 * still pending is tested last.
 */
#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/core/health/HealthTypeNames.hpp"
#include "tests/support/HealthExportBuilder.hpp"
#include "tests/support/HealthTables.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

namespace fs = std::filesystem;
using test::HealthExport;
using test::HealthRecord;
using test::heartRate;
using test::sleep;

constexpr const char* steps = "HKQuantityTypeIdentifierStepCount";

// A Medical folder with a writing library and a clock that moves 0.6 s at every reading.
class HealthImport : public ::testing::Test {
protected:
    // The order of these members matters: the library needs the folder, and the importer needs the
    // library and the clock. They are destroyed in reverse, so the folder goes after the library
    // that has its files open.
    test::TempDir medical;
    Library library{LibraryPaths(medical.path()), false};
    // A fixed start keeps durations and stored times the same on every run.
    Instant now = Instant(std::chrono::seconds(1'780'000'000));
    std::vector<ProgressStep> progressSteps;
    std::vector<std::string> progress;  // the steps' texts
    // The clock captures this and changes now, so time passes by readings and not by waiting. The
    // number of readings therefore shows in results, such as the "(2s)" in the import's
    // description.
    AppleHealthImporter importer{library, [this] { return now += std::chrono::milliseconds(600); }};

    // Writes the export over the previous export.zip, then imports it. Without full, the first
    // import into an empty library still runs as a full one and later ones as deltas. The progress
    // lists are not cleared between calls, so they hold the steps of all imports in a test.
    AppleHealthImporter::Result import(const HealthExport& data, bool full = false, std::stop_token stop = {}) {
        data.write(zip());
        const auto record = [this](const ProgressStep& step) {
            progressSteps.push_back(step);
            progress.push_back(step.text);
        };
        return importer.run(zip(), full, record, stop);
    }
    fs::path zip() const { return medical / "export.zip"; }
    // Gives the first column of the first row as text. A NULL and a query without rows both give
    // "NULL", so a check against that word can't tell them apart. Text columns, whole numbers and
    // reals are told apart by kind, because std::get throws on the wrong one.
    std::string cell(const std::string& sql) {
        const auto rows = library.db().query(sql, {});
        if (rows.empty() || rows[0].values[0].isNull()) return "NULL";
        const SQLValue& value = rows[0].values[0];
        if (value.kind() == SQLValue::Kind::text) return std::get<std::string>(value.value);
        if (value.kind() == SQLValue::Kind::integer) return std::to_string(std::get<std::int64_t>(value.value));
        return numbers::shortest(std::get<double>(value.value));
    }
    // The argument is pasted in after FROM, so callers can add a condition to the table name, as
    // in "health_daily WHERE date = '2026-04-19'".
    std::int64_t count(const std::string& table) { return library.db().scalar("SELECT COUNT(*) FROM " + table, {}); }
};

// Holds nine records: one glucose value, three step counts, three heart rates, a night and a stand
// hour. The profile line, the workout and the ECG are not counted among them.
HealthExport mayExport() {
    HealthExport data;
    data.exportDate = "2026-05-20 08:00:00 +0200";
    data.add(R"(<Me HKCharacteristicTypeIdentifierDateOfBirth="1980-02-03"/>)");
    // Given in mg/dL but stored in mmol/L: 99 becomes about 5.4951. Its time zone metadata must
    // survive the import.
    HealthRecord glucose{"HKQuantityTypeIdentifierBloodGlucose", "2026-05-01 08:00:00 +0200", std::nullopt, "99",
                         "mg/dL"};
    glucose.metadata = {{"HKTimeZone", "Europe/Bratislava"}};
    data.add(glucose);
    // The phone has 4000 + 3000 = 7000 steps and the watch 6500 for the same day. The day's value
    // is 7000, not the sum of 13500, since both devices count the same walking, yet the sample
    // count is 3.
    data.add(HealthRecord{steps, "2026-05-01 09:00:00 +0200", std::nullopt, "4000", "count", "Phone"});
    data.add(HealthRecord{steps, "2026-05-01 10:00:00 +0200", std::nullopt, "3000", "count", "Phone"});
    data.add(HealthRecord{steps, "2026-05-01 10:00:00 +0200", std::nullopt, "6500", "count", "Watch"});
    // The mean of 60, 61 and 61 is 60.666…, stored as 60.667.
    data.add(HealthRecord{heartRate, "2026-05-01 09:00:00 +0200", std::nullopt, "60", "count/min"});
    data.add(HealthRecord{heartRate, "2026-05-01 09:05:00 +0200", std::nullopt, "61", "count/min"});
    data.add(HealthRecord{heartRate, "2026-05-01 09:10:00 +0200", std::nullopt, "61", "count/min"});
    // The night begins on 19 April and its 8 hours are booked on 20 April, the day it ends. The
    // delta test relies on this, as its cutoff falls on that very day.
    data.add(HealthRecord{sleep, "2026-04-19 23:00:00 +0200", "2026-04-20 07:00:00 +0200",
                          "HKCategoryValueSleepAnalysisInBed"});
    // An idle hour is read and its type is listed, but with a sample count of 0 and no unit.
    data.add(HealthRecord{"HKCategoryTypeIdentifierAppleStandHour", "2026-05-01 10:00:00 +0200",
                          "2026-05-01 11:00:00 +0200", "HKCategoryValueAppleStandHourIdle"});
    data.add(R"(<Workout workoutActivityType="HKWorkoutActivityTypeWalking" duration="30" durationUnit="min" )"
             R"(sourceName="Watch" startDate="2026-05-02 18:00:00 +0200" endDate="2026-05-02 18:30:00 +0200"/>)");
    // A sample rate of 0 is no usable rate and is stored as NULL.
    data.entries = {{"apple_health_export/electrocardiograms/ecg_2026-05-01.csv",
                     test::ecgCSV({"Recorded Date,2026-05-01 10:00:00 +0200", "Sample Rate,0"}, {"1"})}};
    return data;
}

// Imports once and looks into each table the import fills. The two new samples are the glucose
// value and the night; steps and heart rates are kept as daily values instead of single samples.
TEST_F(HealthImport, ImportsAnExportIntoEveryTable) {
    const auto result = import(mayExport());
    EXPECT_EQ(result.description(), "Apple Health full import of export 2026-05-20T08:00:00+02:00: 9 records read, "
                                    "2 new samples, 4 day×type aggregates updated, 1 workout, 1 ECG (2s)");

    EXPECT_EQ(cell("SELECT metadata FROM health_samples WHERE type LIKE '%Glucose'"),
              R"({"HKTimeZone":"Europe\/Bratislava"})");
    EXPECT_EQ(cell("SELECT round(value_num, 4) || unit FROM health_samples WHERE type LIKE '%Glucose'"), "5.4951mmol/L");
    EXPECT_EQ(cell("SELECT value_text || '|' || COALESCE(unit, 'NULL') || COALESCE(metadata, 'NULL') FROM "
                   "health_samples WHERE type = 'HKCategoryTypeIdentifierSleepAnalysis'"),
              "InBed|NULLNULL");
    // Two sources on one day: the larger total. Heart rate: the mean, rounded, with the extremes.
    EXPECT_EQ(cell("SELECT value || ' ' || count FROM health_daily WHERE type = 'HKQuantityTypeIdentifierStepCount'"),
              "7000.0 3");
    EXPECT_EQ(cell("SELECT value || ' ' || min || ' ' || max || ' ' || unit FROM health_daily "
                   "WHERE type = 'HKQuantityTypeIdentifierHeartRate'"),
              "60.667 60.0 61.0 bpm");
    EXPECT_EQ(cell("SELECT value FROM health_daily WHERE type = 'SleepInBed' AND date = '2026-04-20'"), "8.0");
    EXPECT_EQ(cell("SELECT duration_min || ' ' || activity FROM health_workouts"), "30.0 Walking");
    EXPECT_EQ(cell("SELECT COALESCE(sample_rate, 'none') || ' ' || recorded_at || ' ' || path FROM health_ecg"),
              "none 2026-05-01T10:00:00+02:00 Zelt/Data/apple-health/ecg/ecg_2026-05-01.csv");
    EXPECT_EQ(cell("SELECT value FROM health_profile WHERE key = 'DateOfBirth'"), "1980-02-03");
    EXPECT_EQ(cell("SELECT value FROM health_profile WHERE key = 'ExportDate'"), "2026-05-20T08:00:00+02:00");
    EXPECT_EQ(cell("SELECT name || ' ' || unit || ' ' || sample_count || ' ' || first_date FROM health_types "
                   "WHERE type = 'HKQuantityTypeIdentifierStepCount'"),
              "Steps count 3 2026-05-01");
    EXPECT_EQ(cell("SELECT sample_count || ' ' || COALESCE(unit, 'NULL') FROM health_types "
                   "WHERE type = 'HKCategoryTypeIdentifierAppleStandHour'"),
              "0 NULL");
    // A full import reads everything, so it has no cutoff to record.
    EXPECT_EQ(cell("SELECT file || ' ' || mode || ' ' || COALESCE(cutoff, 'NULL') || ' ' || samples_added || ' ' || "
                   "ecg_added FROM health_imports"),
              "export.zip full NULL 2 1");
    EXPECT_EQ(progress, (std::vector<std::string>{"Reading export.xml from export.zip…",
                                                  "Apple Health: reading ECG recordings…", "Apple Health: saving…"}));
    EXPECT_TRUE(importer.pendingExports().empty());
    const std::optional<AppleHealthImporter::ImportRecord> last = importer.lastImport();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->file, "export.zip");
    EXPECT_EQ(last->mode, "full");
    EXPECT_EQ(last->exportDate, "2026-05-20T08:00:00+02:00");
    EXPECT_EQ(last->recordsSeen, 9);
    EXPECT_EQ(last->ecgAdded, 1);
    EXPECT_EQ(last->cutoff, std::nullopt);
}

// Each reading is finite; what the import makes of them may not be: those days and values
// are not stored, as unreadable readings are not.
TEST_F(HealthImport, SumsAndConversionsThatOverflowStayOutOfTheTables) {
    HealthExport data = mayExport();
    // Two readings of 1e308 add up to 2e308, beyond the largest double of about 1.8e308. The heart
    // rates fail the same way, since their sum overflows before it can be divided into a mean. No
    // row is stored for that day.
    data.add(HealthRecord{steps, "2026-05-03 09:00:00 +0200", std::nullopt, "1e308", "count", "Phone"});
    data.add(HealthRecord{steps, "2026-05-03 10:00:00 +0200", std::nullopt, "1e308", "count", "Phone"});
    data.add(HealthRecord{heartRate, "2026-05-03 09:00:00 +0200", std::nullopt, "1e308", "count/min"});
    data.add(HealthRecord{heartRate, "2026-05-03 09:01:00 +0200", std::nullopt, "1e308", "count/min"});
    // Finite, but a thousand times it is not: rounding to three places leaves it as it is.
    data.add(HealthRecord{steps, "2026-05-04 09:00:00 +0200", std::nullopt, "1e306", "count", "Phone"});
    // Hours become minutes, and 1e308 × 60 overflows, as does turning 1.5e308 miles into
    // kilometres. Dividing 1e308 kJ by 4.184 stays finite. The workout is therefore stored with
    // its energy but without duration and distance: an overflow costs the one value, not the row.
    data.add(R"(<Workout workoutActivityType="HKWorkoutActivityTypeRunning" duration="1e308" durationUnit="hr" )"
             R"(sourceName="Watch" startDate="2026-05-03 18:00:00 +0200" endDate="2026-05-03 19:00:00 +0200">)");
    data.add(R"(<WorkoutStatistics type="HKQuantityTypeIdentifierDistanceWalkingRunning" sum="1.5e308" unit="mi"/>)");
    data.add(R"(<WorkoutStatistics type="HKQuantityTypeIdentifierActiveEnergyBurned" sum="1e308" unit="kJ"/>)");
    data.add("</Workout>");
    const auto result = import(data);

    EXPECT_EQ(count("health_daily WHERE date = '2026-05-03'"), 0);
    EXPECT_EQ(cell("SELECT value = 1e306 FROM health_daily WHERE date = '2026-05-04'"), "1");
    // SQLite reads 1e309 as infinity, so this counts rows whose value is infinite.
    EXPECT_EQ(count("health_daily WHERE NOT (abs(value) < 1e309)"), 0);
    // The reported number must match the rows stored, so aggregates dropped for overflowing don't
    // count.
    EXPECT_EQ(result.daysUpdated, count("health_daily"));
    EXPECT_EQ(cell("SELECT COALESCE(duration_min, 'none') || ' ' || COALESCE(distance_km, 'none') || ' ' || "
                   "(energy_kcal = 1e308 / 4.184) FROM health_workouts WHERE activity = 'Running'"),
              "none none 1");
}

TEST_F(HealthImport, SkipsAnExportThatIsNotNewer) {
    import(mayExport());
    // The second date is the first one in another zone: 07:00 +0100 and 08:00 +0200 are both 06:00
    // UTC, so dates are compared as instants and not as text. An export without a date can't be
    // shown to be newer and is skipped as well.
    const struct {
        std::optional<std::string> exportDate;
    } cases[] = {{"2026-05-20 08:00:00 +0200"}, {"2026-05-20 07:00:00 +0100"}, {"2026-05-19 08:00:00 +0200"},
                 {std::nullopt}};
    for (const auto& c : cases) {
        HealthExport data = mayExport();
        data.exportDate = c.exportDate;
        const auto result = import(data);
        EXPECT_TRUE(result.alreadyImported) << c.exportDate.value_or("none");
        EXPECT_EQ(result.mode, "delta");
        EXPECT_EQ(result.description(), "This export (" + result.exportDate + ") was already imported.");
    }
    // A skipped attempt still leaves a row in health_imports, with NULL for the samples, while the
    // sample table keeps its two rows.
    EXPECT_EQ(count("health_imports WHERE mode = 'skipped' AND samples_added IS NULL"), 4);
    EXPECT_EQ(count("health_samples"), 2);

    // Forced, the same export is read again from scratch.
    const auto again = import(mayExport(), true);
    EXPECT_FALSE(again.alreadyImported);
    EXPECT_EQ(again.samplesAdded, 2);
}

// A recording's temporary left by a killed import goes at the next attempt, also one that is
// skipped as already imported or fails on a damaged file.
TEST_F(HealthImport, EveryAttemptRemovesTheStaleTemporaryOfAKilledOne) {
    import(mayExport());
    const fs::path stale = health::ecgFolder(library.paths()) / ".ecg_1.csv.Ab12Cd";
    // The file is dated back so that it is clearly a leftover and not a recording being written at
    // this moment.
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const bool damaged : {false, true}) {
        test::put(stale, "partial");
        fs::last_write_time(stale, hourAgo);
        if (damaged) {
            // Calls run() directly, because import() would first write a good archive over the
            // damaged one.
            test::put(zip(), "not a zip");
            EXPECT_THROW(importer.run(zip(), false, {}, {}), AppleHealthError);
        } else {
            EXPECT_TRUE(import(mayExport()).alreadyImported);
        }
        EXPECT_FALSE(fs::exists(stale)) << damaged;
    }
}

TEST_F(HealthImport, ADeltaRebuildsTheDaysFromTheCutoffWithoutLosingANight) {
    import(mayExport());
    // Stands for a day long before the cutoff. The delta must leave it alone, as it replaces days
    // from the cutoff onwards.
    library.db().run("INSERT INTO health_daily(date, type, value, count) VALUES ('2026-03-01', 'x', 1, 1)", {});
    HealthExport june = mayExport();
    june.exportDate = "2026-06-10 08:00:00 +0200";
    // Falls on the day before the cutoff. That day has to be read for the night that starts in its
    // evening, but writing it would replace a full day by what little was read.
    june.add(HealthRecord{heartRate, "2026-04-19 09:00:00 +0200", std::nullopt, "99", "count/min"});
    june.add(HealthRecord{"HKQuantityTypeIdentifierBodyMass", "2026-06-01 08:00:00 +0200", std::nullopt, "80", "kg"});
    june.add(HealthRecord{"HKQuantityTypeIdentifierBodyMass", "2026-04-18 08:00:00 +0200", std::nullopt, "81", "kg"});
    const auto result = import(june);

    // 30 days before the last export's date.
    EXPECT_EQ(result.mode, "delta");
    EXPECT_EQ(result.cutoff, "2026-04-20");
    // The nine records of the base and the three added here: records before the cutoff are counted
    // as seen even when nothing is stored from them.
    EXPECT_EQ(result.recordsSeen, 12);
    EXPECT_EQ(result.samplesAdded, 1);  // the June weight; the older one is before the days read
    // Had reading begun at midnight of the cutoff day, the night that started at 23:00 the evening
    // before would be missing or cut short.
    EXPECT_EQ(cell("SELECT value FROM health_daily WHERE type = 'SleepInBed' AND date = '2026-04-20'"), "8.0");
    EXPECT_EQ(count("health_daily WHERE date = '2026-04-19'"), 0);  // the day before is read, not written
    EXPECT_EQ(count("health_daily WHERE date = '2026-03-01'"), 1);
    // The workout lies after the cutoff and is read again, but must not be stored twice.
    EXPECT_EQ(count("health_workouts"), 1);
    EXPECT_EQ(cell("SELECT cutoff FROM health_imports WHERE mode = 'delta'"), "2026-04-20");
}

TEST_F(HealthImport, RefusesWhatIsNoExportAndWritesNothing) {
    // Two ways of being no export: the archive lacks export.xml, or the file is there with neither
    // a record nor an export date. Both give the same message.
    HealthExport noXML = mayExport();
    noXML.withExportXML = false;
    HealthExport empty;
    empty.exportDate = std::nullopt;
    const std::string message = "export.zip doesn't look like an Apple Health export (no apple_health_export/export.xml).";
    for (const HealthExport& data : {noXML, empty}) {
        try {
            import(data);
            ADD_FAILURE() << "imported";
        } catch (const AppleHealthError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
    // A broken archive is an AppleHealthError, while a file that doesn't exist surfaces as the
    // filesystem's own error; callers have to expect both.
    test::writeBytes(zip(), "PK\x03\x04 but broken");
    EXPECT_THROW(importer.run(zip(), false, {}, {}), AppleHealthError);
    EXPECT_THROW(importer.run(medical / "gone.zip", false, {}, {}), fs::filesystem_error);
    // No history row and no data folder: the refusal must come before the import creates anything.
    EXPECT_EQ(count("health_imports"), 0);
    EXPECT_FALSE(fs::exists(medical / "Zelt/Data/apple-health"));

    // Records without an ExportDate are an export.
    HealthExport undated;
    undated.exportDate = std::nullopt;
    undated.add(HealthRecord{steps, "2026-05-01 09:00:00 +0200", std::nullopt, "10"});
    // The missing date becomes an empty string in the result, not an error.
    EXPECT_EQ(import(undated).exportDate, "");
}

TEST_F(HealthImport, ReportsProgressAndStops) {
    HealthExport large = mayExport();
    // Enough records for the import to report a count while still reading, which the small base
    // export doesn't do. The values run from 60 to 99.
    for (int i = 0; i < 3000; ++i) {
        large.add(HealthRecord{heartRate, "2026-05-02 09:00:00 +0200", std::nullopt, std::to_string(60 + i % 40)});
    }
    import(large);
    // The opening line, at least one count of records, the ECG step and the saving step.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress[1].substr(0, 14), "Apple Health: ");
    EXPECT_TRUE(progress[1].ends_with(" records read…")) << progress[1];
    EXPECT_GT(progressSteps[1].done, 0);

    // Stop is requested before the import starts, so the outcome doesn't depend on timing. The
    // count of 1 is the first import: a cancelled one leaves no history row, not even a skipped
    // one.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(import(mayExport(), true, stop.get_token()), Cancelled);
    EXPECT_EQ(count("health_imports"), 1);
}

// The import drops the samples table it set aside, and a shadow it did not put in place,
// without overwriting the freed pages; the library's connection, which other threads share,
// overwrites what it deletes afterwards as it did before.
TEST_F(HealthImport, TheLibrarysConnectionOverwritesWhatItDeletesAfterAnImportsDrop) {
    // Compared with the value found at the start rather than a fixed one, so the check holds
    // whatever the library sets.
    const std::int64_t before = library.db().scalar("PRAGMA main.secure_delete", {});
    import(mayExport());
    import(mayExport(), true);  // the stored samples' table set aside and dropped
    EXPECT_EQ(library.db().scalar("PRAGMA main.secure_delete", {}), before) << "after a re-import";
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(import(mayExport(), true, stop.get_token()), Cancelled);  // its shadow dropped
    EXPECT_EQ(library.db().scalar("PRAGMA main.secure_delete", {}), before) << "after a stopped import";
}

// The digest of what the import stores from the sample library's export: the rows as they were
// before the samples were written on a thread of their own, with the ECG recordings numbered in
// the order of their names (before, in the order the folder happened to list them, which
// changed with the folder the library was in).
TEST_F(HealthImport, StoresTheSampleExportAsBefore) {
#ifdef ZELT_SAMPLE_LIBRARY
    const fs::path sample = fs::path(ZELT_SAMPLE_LIBRARY) / "Health" / "export.zip";
#else
    const fs::path sample;
#endif
    if (sample.empty() || !fs::exists(sample)) GTEST_SKIP() << "this build made no sample library";
    // Works on a copy in the temporary folder, so the import's own files don't end up in the
    // sample library.
    fs::copy_file(sample, zip());
    importer.run(zip(), true, {}, {});
    // A deliberate change to the stored rows, or to the sample export itself, needs a new digest
    // here.
    EXPECT_EQ(test::healthTablesDigest(library.db()), "31a957d611b79096a19c215fe461bcf38c2910c80be76612f58074da4531cce4");
}

// The name in capitals is accepted at the top. Files two folders down, in Zelt or in a hidden
// folder are passed over, and so is Other/Export.zip.
TEST_F(HealthImport, FindsExportsAtTheTopAndOneFolderDown) {
    for (const char* file : {"EXPORT.ZIP", "Phone/export.zip", "Phone/deeper/export.zip", "Zelt/export.zip",
                             ".hidden/export.zip", "Other/Export.zip"}) {
        test::put(medical / file, "zip");
    }
    std::vector<std::string> found;
    for (const fs::path& file : importer.findExports()) found.push_back(fs::relative(file, medical.path()).string());
    // Sorted so that the check doesn't depend on the order in which the folder is listed.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"EXPORT.ZIP", "Phone/export.zip"}));

    // Imported files are no longer pending. A copy of the folder gives them another time, but
    // the export's own date says it was imported; another export in its place is pending when
    // it is newer, as its import would be, and so is one that cannot be read.
    fs::remove(medical / "EXPORT.ZIP");
    fs::remove(medical / "Phone/export.zip");
    import(mayExport());
    EXPECT_TRUE(importer.pendingExports().empty());
    fs::last_write_time(zip(), fs::last_write_time(zip()) + std::chrono::milliseconds(400));
    EXPECT_TRUE(importer.pendingExports().empty());
    fs::last_write_time(zip(), fs::last_write_time(zip()) + std::chrono::seconds(5));
    EXPECT_TRUE(importer.pendingExports().empty());
    const auto later = fs::last_write_time(zip()) + std::chrono::seconds(5);
    // The first date is the imported one in another zone, 06:00 UTC in both, the second is a day
    // older and the third a month newer. Just the last is pending.
    for (const auto& [date, pending] : {std::pair{"2026-05-20 09:00:00 +0300", false},
                                        std::pair{"2026-05-19 08:00:00 +0200", false},
                                        std::pair{"2026-06-20 08:00:00 +0200", true}}) {
        HealthExport other = mayExport();
        other.exportDate = date;
        other.write(zip());
        // All three files get the same time, different from the imported file's, so the date
        // inside the export has to decide.
        fs::last_write_time(zip(), later);
        EXPECT_EQ(importer.pendingExports().size(), pending ? 1U : 0U) << date;
    }
    // Without a readable date nothing shows that it was imported, so it stays pending and the
    // import can report the problem.
    test::put(zip(), "PK but no zip");
    EXPECT_EQ(importer.pendingExports(), std::vector<fs::path>{zip()});
}

}  // namespace
}  // namespace zelt

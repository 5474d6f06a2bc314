/*
 * Writes a made-up health export as a ZIP: one large XML file with two years of records and four
 * ECG recordings as CSV. Export collects the XML as a single growing string; each call of day adds
 * one day's heart rate, steps, sleep and, on some days, weight, blood pressure or a run. Whatever
 * passes through record is counted, and that count is the result of the whole export. Times are
 * seconds since 1970 and become local text only when written.
 */
#include "tools/sample-library/SampleHealth.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tools/sample-library/SampleHeartRecords.hpp"
#include "tools/sample-library/SamplePatient.hpp"
#include "tools/sample-library/ZipTimes.hpp"

namespace zelt::sample {

namespace {

// Both the length of the export and the divisor of the trend, so a longer span also slows the
// improvement.
constexpr int days = 730;
constexpr const char* watch = "Tomáš’s Apple Watch";
constexpr const char* phone = "Tomáš’s iPhone";

std::string two(std::int64_t value) {
    std::string text = numbers::integer(value);
    return text.size() < 2 ? "0" + text : text;
}

// Seconds since 1970 as the export writes them, in central European winter time.
std::string exportDate(std::int64_t seconds) {
    // The hour is added before the split into date and time, so the date changes at local
    // midnight: 0 gives 1970-01-01 01:00:00 +0100. The offset is the same in summer, so it always
    // fits the fixed +0100.
    seconds += 3600;
    const std::int64_t time = seconds % 86400;
    return ISO::dayAfterEpoch(seconds / 86400) + " " + two(time / 3600) + ":" + two(time / 60 % 60) + ":" +
           two(time % 60) + " +0100";
}

// Holds the XML text and the record count. Elements are appended in call order, so the caller puts
// the header in first and the closing tag last.
class Export final {
public:
    std::string xml;
    std::int64_t records = 0;

    // Texts go in without escaping, so callers must pass values free of markup characters and
    // double quotes. An empty unit drops the attribute, and without metadata the element closes
    // itself. The creation time is one minute after the end.
    void record(const std::string& type, const char* source, const std::string& unit, std::int64_t start,
                std::int64_t end, const std::string& value, const Metadata& metadata = {}) {
        xml += " <Record type=\"" + type + "\" sourceName=\"" + source + "\" sourceVersion=\"11.1\"" +
               (unit.empty() ? "" : " unit=\"" + unit + "\"") + " creationDate=\"" + exportDate(end + 60) +
               "\" startDate=\"" + exportDate(start) + "\" endDate=\"" + exportDate(end) + "\" value=\"" + value +
               (metadata.empty() ? "\"/>\n" : "\">\n");
        for (const auto& [key, text] : metadata)
            xml += "  <MetadataEntry key=\"" + key + "\" value=\"" + text + "\"/>\n";
        if (!metadata.empty()) xml += " </Record>\n";
        ++records;
    }

    // Takes the day as a count since 1 January 1970. Its number is also part of the jitter keys,
    // so the made-up values hang on the date and not on the order of calls.
    void day(std::int64_t number) {
        const std::int64_t midnight = number * 86400 - 3600;  // local midnight
        const std::string key = numbers::integer(number);
        // Runs from 1/730 on the first exported day to 1 on the last; resting pulse, weight and
        // blood pressure fall with it.
        const double t = static_cast<double>(number - (exportLastDay - days)) / days;
        for (int hour = 0; hour < 24; ++hour) {
            const double base = hour < 6 ? 56 : hour < 8 ? 68 : hour < 22 ? 78 : 62;
            // Each hourly reading is taken at ten minutes past.
            const std::int64_t at = midnight + hour * 3600 + 600;
            record("HKQuantityTypeIdentifierHeartRate", watch, "count/min", at, at,
                   numbers::integer(std::lround(base + 9 * jitter("hr" + key, numbers::integer(hour)))));
        }
        record("HKQuantityTypeIdentifierRestingHeartRate", watch, "count/min", midnight + 21 * 3600,
               midnight + 22 * 3600, numbers::integer(std::lround(61 - 4 * t + 2 * jitter("rest", key))));
        const bool weekend = (number + 4) % 7 >= 5;  // 1970-01-01 was a Thursday
        for (int chunk = 0; chunk < 6; ++chunk) {
            // Six one-hour blocks starting at 07:00, 09:00 and so on to 17:00, so they never
            // overlap.
            const std::int64_t start = midnight + (7 + chunk * 2) * 3600;
            const double steps = (weekend ? 1900 : 1300) * (1 + 0.5 * jitter("steps" + key, numbers::integer(chunk)));
            record("HKQuantityTypeIdentifierStepCount", phone, "count", start, start + 3600,
                   numbers::integer(std::lround(steps)));
        }
        static const char* stages[] = {"HKCategoryValueSleepAnalysisAsleepCore", "HKCategoryValueSleepAnalysisAsleepDeep",
                                       "HKCategoryValueSleepAnalysisAsleepREM", "HKCategoryValueSleepAnalysisAwake"};
        // Sleep starts around 23:00 of the evening before, so a night belongs to the day it ends
        // on. Eight segments of about 45 minutes make some six hours.
        std::int64_t at = midnight - 3600 + static_cast<std::int64_t>(1200 * jitter("bed", key));
        for (int segment = 0; segment < 8; ++segment) {
            const std::int64_t next = at + 2700 + static_cast<std::int64_t>(900 * jitter("sleep" + key, numbers::integer(segment)));
            // The first seven segments go round core, deep and REM; the eighth is the time awake.
            record("HKCategoryTypeIdentifierSleepAnalysis", watch, "", at, next,
                   stages[segment == 7 ? 3 : segment % 3]);
            // The next segment starts where this one ended, which leaves no gaps in the night.
            at = next;
        }
        if (number % 3 == 0) {
            record("HKQuantityTypeIdentifierBodyMass", phone, "kg", midnight + 6 * 3600, midnight + 6 * 3600,
                   numbers::fixed(89.3 - 3.1 * t + 0.5 * jitter("kg", key), 1));
        }
        if (number % 7 == 2) bloodPressure(midnight + 7 * 3600, t, key);
        // The condition covers both comparisons before the question mark, giving two runs a week.
        // The run comes before the heart records because they are passed its minutes, or 0 on a
        // day without one.
        const int ran = number % 7 == 1 || number % 7 == 5 ? run(midnight + 18 * 3600, key) : 0;
        // The callback leads back into record, so these entries are written in the same form and
        // counted as well.
        writeHeartRecords(number, midnight, t, ran,
                          [this](const std::string& type, const std::string& unit, std::int64_t start, std::int64_t end,
                                 const std::string& value, const Metadata& metadata) {
                              record(type, watch, unit, start, end, value, metadata);
                          });
    }

private:
    // The two readings stand inside the Correlation element and share its time, which ties them
    // together as one measurement. They add two to the count; the wrapper itself adds nothing.
    void bloodPressure(std::int64_t at, double t, const std::string& key) {
        xml += " <Correlation type=\"HKCorrelationTypeIdentifierBloodPressure\" sourceName=\"Omron Connect\" "
               "sourceVersion=\"1\" creationDate=\"" + exportDate(at) + "\" startDate=\"" + exportDate(at) +
               "\" endDate=\"" + exportDate(at) + "\">\n";
        record("HKQuantityTypeIdentifierBloodPressureSystolic", "Omron Connect", "mmHg", at, at,
               numbers::integer(std::lround(141 - 10 * t + 6 * jitter("hsys", key))));
        record("HKQuantityTypeIdentifierBloodPressureDiastolic", "Omron Connect", "mmHg", at, at,
               numbers::integer(std::lround(90 - 8 * t + 4 * jitter("hdia", key))));
        xml += " </Correlation>\n";
    }

    // Returns the run's minutes.
    int run(std::int64_t start, const std::string& key) {
        // Energy and distance follow from the minutes: a run of 35 minutes gives 385 kcal and 35 /
        // 6.2 = 5.65 km. Workouts are not part of the record count.
        const int minutes = 35 + static_cast<int>(std::lround(10 * jitter("run", key)));
        const std::int64_t end = start + minutes * 60;
        xml += " <Workout workoutActivityType=\"HKWorkoutActivityTypeRunning\" duration=\"" + numbers::integer(minutes) +
               "\" durationUnit=\"min\" sourceName=\"" + watch + "\" sourceVersion=\"11.1\" creationDate=\"" +
               exportDate(end) + "\" startDate=\"" + exportDate(start) + "\" endDate=\"" + exportDate(end) + "\">\n";
        xml += "  <WorkoutStatistics type=\"HKQuantityTypeIdentifierActiveEnergyBurned\" startDate=\"" +
               exportDate(start) + "\" endDate=\"" + exportDate(end) + "\" sum=\"" + numbers::integer(minutes * 11) +
               "\" unit=\"kcal\"/>\n";
        xml += "  <WorkoutStatistics type=\"HKQuantityTypeIdentifierDistanceWalkingRunning\" startDate=\"" +
               exportDate(start) + "\" endDate=\"" + exportDate(end) + "\" sum=\"" + numbers::fixed(minutes / 6.2, 2) +
               "\" unit=\"km\"/>\n";
        xml += " </Workout>\n";
        return minutes;
    }
};

// Thirty seconds of a lead I recording at 512 Hz: a sinus rhythm of about 66 beats a minute.
std::string ecg(std::int64_t recorded, const std::string& classification) {
    // The birth date and the device are quoted because the device name has a comma in it. An empty
    // line ends the header, and the samples follow one to a line.
    std::string text = "Name,Tomáš Hrebeňár\nDate of Birth,\"" + std::string(birthDay) + "\"\nRecorded Date," +
                       exportDate(recorded) + "\nClassification," + classification +
                       "\nSymptoms,\nSoftware Version,2\nDevice,\"Watch7,2\"\nSample Rate,512 hertz\nLead,Lead I\n"
                       "Unit,µV\n\n";
    // One heartbeat as a sum of bell curves, with the phase running from 0 to 1. A bump has its
    // full height at its centre and falls to about 37 percent one width away. In order they form
    // the P wave, the narrow Q, R and S spikes and the broad T wave.
    const auto wave = [](double phase) {
        auto bump = [phase](double centre, double width, double height) {
            const double d = (phase - centre) / width;
            return height * std::exp(-d * d);
        };
        return bump(0.18, 0.025, 120) - bump(0.285, 0.008, 90) + bump(0.3, 0.01, 1100) - bump(0.315, 0.009, 250) +
               bump(0.55, 0.05, 260);
    };
    for (int i = 0; i < 30 * 512; ++i) {
        const double seconds = i / 512.0;
        // A beat lasts 0.91 seconds, which makes 60 / 0.91 = 65.9 a minute. Sample 512 lies at 1
        // second and so at phase 0.099 of the second beat. The slow sine below lets the baseline
        // drift by up to 15 µV.
        const double phase = std::fmod(seconds / 0.91, 1.0);
        text += numbers::fixed(wave(phase) + 15 * std::sin(seconds * 1.7), 3) + "\n";
    }
    return text;
}

}  // namespace

std::int64_t writeHealthExport(const std::filesystem::path& zip) {
    Export out;
    out.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HealthData locale=\"sk_SK\">\n"
              " <ExportDate value=\"2026-11-20 08:00:00 +0100\"/>\n"
              " <Me HKCharacteristicTypeIdentifierDateOfBirth=\"" + std::string(birthDay) +
              "\" HKCharacteristicTypeIdentifierBiologicalSex=\"HKBiologicalSexMale\" "
              "HKCharacteristicTypeIdentifierBloodType=\"HKBloodTypeAPositive\" "
              "HKCharacteristicTypeIdentifierFitzpatrickSkinType=\"HKFitzpatrickSkinTypeNotSet\"/>\n";
    // Both ends are included, so the + 1 gives exactly 730 days.
    for (std::int64_t day = exportLastDay - days + 1; day <= exportLastDay; ++day) out.day(day);
    out.xml += "</HealthData>\n";

    std::vector<std::pair<std::string, std::string>> entries{{"apple_health_export/export.xml", out.xml}};
    // The offsets are all below 730, so each recording falls within the exported days.
    const std::vector<std::pair<std::int64_t, std::string>> recordings{{exportLastDay - 600, "Sinus Rhythm"},
                                                                      {exportLastDay - 400, "Sinus Rhythm"},
                                                                      {exportLastDay - 120, "Sinus Rhythm"},
                                                                      {exportLastDay - 9, "Sinus Rhythm"}};
    for (const auto& [day, classification] : recordings) {
        // Nine hours after midnight UTC, which exportDate writes as 10:00 local time. The date is
        // thus the same as in the file name, and as the days differ, so do the names.
        const std::int64_t at = day * 86400 + 9 * 3600;
        entries.emplace_back("apple_health_export/electrocardiograms/ecg_" + ISO::dayAfterEpoch(day) + ".csv",
                             ecg(at, classification));
    }
    std::filesystem::create_directories(zip.parent_path());
    test::writeZip(zip, entries);
    fixZipTimes(zip);
    // Counts the Record elements only, not the workouts, the correlations or the ECG files.
    return out.records;
}

}  // namespace zelt::sample

/*
 * Writes a zip holding a generated health export: one large XML document built day by day, and a
 * number of ECG recordings as CSV files. writeSyntheticHealthExport drives the run; writeDay lays
 * out one day's mix of entries, Day turns each entry into XML lines, and Writer buffers those
 * lines on their way to a temporary file. One Random object is passed through the whole run, so
 * the order of the calls that draw from it decides the bytes. The XML must be closed before the
 * archive is built and must stay on disk until the archive is closed.
 */
#include "bench/SyntheticHealthExport.hpp"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/BenchRun.hpp"

namespace zelt::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t startDay = 18262;  // 2020-01-01, in days since 1970
constexpr const char* watch = "Jana’s Apple Watch";
constexpr const char* phone = "Jana’s iPhone";
// Already escaped for XML and starting with a space, because record() and workout() paste it
// unchanged right after another attribute.
constexpr const char* watchDevice =
    R"( device="&lt;&lt;HKDevice: 0x283f3c0f0&gt;, name:Apple Watch, manufacturer:Apple Inc., model:Watch, )"
    R"(hardware:Watch6,2, software:10.4&gt;")";

std::string two(std::int64_t value) {
    std::string text = numbers::integer(value);
    if (text.size() < 2) text.insert(0, 1, '0');
    return text;
}

// Seconds since 1970 as the export writes them, in a fixed +0200 zone.
std::string exportDate(std::int64_t seconds) {
    // The shift comes first, so that plain division by 86400 gives the local day. A midnight_ of
    // 1577829600 becomes 1577836800, which is day 18262 with no remainder: 2020-01-01 00:00:00
    // +0200.
    seconds += 7200;
    const std::int64_t time = seconds % 86400;
    return ISO::dayAfterEpoch(seconds / 86400) + " " + two(time / 3600) + ":" + two(time / 60 % 60) + ":" +
           two(time % 60) + " +0200";
}

// Collects lines in memory and writes them out in blocks of about 4 MB. The destructor only closes
// the handle and doesn't write what is still buffered, so a complete file needs a call to close().
class Writer final {
public:
    explicit Writer(const fs::path& file) : file_(std::fopen(file.c_str(), "wb")) {
        if (!file_) throw std::runtime_error("cannot write " + file.string());
        // line() flushes only after appending, so the buffer can pass flushAt by one line; the
        // extra room keeps a line shorter than 4096 bytes from forcing a reallocation.
        buffer_.reserve(flushAt + 4096);
    }
    ~Writer() {
        if (file_) std::fclose(file_);
    }
    void line(const std::string& text) {
        buffer_ += text;
        buffer_ += '\n';
        if (buffer_.size() >= flushAt) flush();
    }
    void close() {
        flush();
        if (std::fclose(file_) != 0) throw std::runtime_error("cannot finish export.xml");
        // Keeps the destructor from closing the handle a second time.
        file_ = nullptr;
    }
    // Counts the buffered bytes too, so the size loop sees each line at once rather than in 4 MB
    // jumps. After close() the buffer is empty and this is the size of the file.
    std::int64_t written() const { return written_ + static_cast<std::int64_t>(buffer_.size()); }

private:
    static constexpr std::size_t flushAt = 4 << 20;
    void flush() {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            throw std::runtime_error("cannot write export.xml");
        }
        written_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }
    std::FILE* file_;
    std::string buffer_;
    std::int64_t written_ = 0;
};

// Writes the entries of one local day. It keeps references to the writer, the random source and
// the totals, which have to outlive it; midnight_ is the UTC second at which the day starts in the
// +0200 zone.
class Day final {
public:
    Day(Writer& out, Random& random, SyntheticHealthExport& totals, std::int64_t midnight)
        : out_(out), random_(random), totals_(totals), midnight_(midnight) {}

    // One Record; a metadata key makes it span lines as the phone writes it.
    void record(const std::string& type, const char* source, const std::string& unit, std::int64_t start,
                std::int64_t end, const std::string& value, const std::string& metadataKey = {}) {
        // Compares the text, not the pointer; only the watch gets a device attribute.
        const bool fromWatch = std::string_view(source) == watch;
        std::string line = " <Record type=\"" + type + "\" sourceName=\"" + source + "\" sourceVersion=\"10.4\"" +
                           (fromWatch ? watchDevice : "") + (unit.empty() ? "" : " unit=\"" + unit + "\"") +
                           " creationDate=\"" + exportDate(end + 120) + "\" startDate=\"" + exportDate(start) +
                           "\" endDate=\"" + exportDate(end) + "\" value=\"" + value + "\"";
        // Counts the readings nested in a blood pressure correlation as well; the Correlation and
        // Workout elements themselves are not counted.
        ++totals_.records;
        if (metadataKey.empty()) {
            out_.line(line + "/>");
            return;
        }
        out_.line(line + ">");
        out_.line("  <MetadataEntry key=\"" + metadataKey + "\" value=\"0\"/>");
        out_.line(" </Record>");
    }

    void quantities(const std::string& type, const char* source, const std::string& unit, int count, int low,
                    int high, int decimals, const std::string& metadataKey = {}) {
        for (int i = 0; i < count; ++i) {
            // Spreads the readings evenly over the day and adds a little jitter: 288 readings are
            // spaced 300 seconds apart, so the one with i = 12 falls at 01:00 plus up to a minute.
            const std::int64_t start = midnight_ + static_cast<std::int64_t>(i) * 86400 / count + random_.between(0, 60);
            // Draws in hundredths so that whole-number bounds still give fractions: 70 and 80 draw
            // from 7000 to 8000, and 7345 becomes 73.45 before it is formatted.
            const double value = random_.between(low * 100, high * 100) / 100.0;
            // With a metadata key, about three readings in ten carry it. Without one the test
            // stops before drawing, so giving a type a key also shifts the random values that
            // follow.
            record(type, source, unit, start, start + random_.between(0, 300), numbers::fixed(value, decimals),
                   metadataKey.empty() || random_.next() % 10 >= 3 ? std::string() : metadataKey);
        }
    }

    void sleep() {
        static const char* stages[] = {"HKCategoryValueSleepAnalysisInBed", "HKCategoryValueSleepAnalysisAsleepCore",
                                       "HKCategoryValueSleepAnalysisAsleepDeep", "HKCategoryValueSleepAnalysisAsleepREM",
                                       "HKCategoryValueSleepAnalysisAwake"};
        // The night starts at 23:00 of the day before. Each of the 16 stages begins where the last
        // ended and takes 15 to 30 minutes, so the night lasts 4 to 8 hours and ends by 07:00.
        std::int64_t at = midnight_ - 3600;
        for (int i = 0; i < 16; ++i) {
            const std::int64_t next = at + random_.between(900, 1800);
            // Only the first entry is InBed; the others cycle through the four remaining stages,
            // starting with AsleepDeep, as i = 1 gives index 2.
            record("HKCategoryTypeIdentifierSleepAnalysis", watch, "", at, next, stages[i == 0 ? 0 : 1 + i % 4]);
            at = next;
        }
    }

    void standHours() {
        // Sixteen hours, the last one ending at 23:00; about three in four count as stood.
        for (int hour = 7; hour < 23; ++hour) {
            const std::int64_t start = midnight_ + hour * 3600;
            record("HKCategoryTypeIdentifierAppleStandHour", watch, "", start, start + 3600,
                   random_.next() % 4 ? "HKCategoryValueAppleStandHourStood" : "HKCategoryValueAppleStandHourIdle");
        }
    }

    // Wraps two ordinary records in a Correlation that shares their time. The two ranges don't
    // overlap, so the systolic value is above the diastolic one.
    void bloodPressure() {
        const std::int64_t at = midnight_ + 7 * 3600 + random_.between(0, 3600);
        out_.line(" <Correlation type=\"HKCorrelationTypeIdentifierBloodPressure\" sourceName=\"Omron\" "
                  "sourceVersion=\"1\" creationDate=\"" + exportDate(at) + "\" startDate=\"" + exportDate(at) +
                  "\" endDate=\"" + exportDate(at) + "\">");
        out_.line("  <MetadataEntry key=\"HKWasUserEntered\" value=\"0\"/>");
        record("HKQuantityTypeIdentifierBloodPressureSystolic", "Omron", "mmHg", at, at,
               numbers::integer(random_.between(110, 145)));
        record("HKQuantityTypeIdentifierBloodPressureDiastolic", "Omron", "mmHg", at, at,
               numbers::integer(random_.between(65, 95)));
        out_.line(" </Correlation>");
    }

    void workout() {
        const std::int64_t start = midnight_ + 18 * 3600 + random_.between(0, 3600);
        const int minutes = random_.between(20, 90);
        const std::int64_t end = start + minutes * 60;
        out_.line(" <Workout workoutActivityType=\"HKWorkoutActivityTypeRunning\" duration=\"" +
                  numbers::integer(minutes) + "\" durationUnit=\"min\" sourceName=\"" + watch +
                  "\" sourceVersion=\"10.4\"" + watchDevice + " creationDate=\"" + exportDate(end) +
                  "\" startDate=\"" + exportDate(start) + "\" endDate=\"" + exportDate(end) + "\">");
        out_.line("  <MetadataEntry key=\"HKIndoorWorkout\" value=\"0\"/>");
        out_.line("  <MetadataEntry key=\"HKWeatherTemperature\" value=\"61 degF\"/>");
        for (int i = 0; i < 3; ++i) {
            out_.line("  <WorkoutEvent type=\"HKWorkoutEventTypeSegment\" date=\"" + exportDate(start + i * 600) +
                      "\" duration=\"10\" durationUnit=\"min\"/>");
        }
        // The energy and distance totals follow from the length: 30 minutes give 330 kcal and, at
        // 10 km an hour, 5 km.
        out_.line("  <WorkoutStatistics type=\"HKQuantityTypeIdentifierActiveEnergyBurned\" startDate=\"" +
                  exportDate(start) + "\" endDate=\"" + exportDate(end) + "\" sum=\"" +
                  numbers::integer(minutes * 11) + "\" unit=\"kcal\"/>");
        out_.line("  <WorkoutStatistics type=\"HKQuantityTypeIdentifierDistanceWalkingRunning\" startDate=\"" +
                  exportDate(start) + "\" endDate=\"" + exportDate(end) + "\" sum=\"" +
                  numbers::fixed(minutes / 6.0, 3) + "\" unit=\"km\"/>");
        out_.line("  <WorkoutStatistics type=\"HKQuantityTypeIdentifierHeartRate\" startDate=\"" + exportDate(start) +
                  "\" endDate=\"" + exportDate(end) + "\" average=\"" + numbers::integer(random_.between(130, 160)) +
                  "\" minimum=\"90\" maximum=\"" + numbers::integer(random_.between(165, 185)) +
                  "\" unit=\"count/min\"/>");
        out_.line("  <WorkoutRoute sourceName=\"" + std::string(watch) + "\" sourceVersion=\"10.4\" creationDate=\"" +
                  exportDate(end) + "\" startDate=\"" + exportDate(start) + "\" endDate=\"" + exportDate(end) + "\">");
        // The first ten characters of the export date are the local day, which names the route
        // file.
        out_.line("   <FileReference path=\"/workout-routes/route_" + exportDate(start).substr(0, 10) + ".gpx\"/>");
        out_.line("  </WorkoutRoute>");
        out_.line(" </Workout>");
    }

private:
    Writer& out_;
    Random& random_;
    SyntheticHealthExport& totals_;
    std::int64_t midnight_;
};

// Runs the generators for one day in a fixed order; since they share one random source, moving,
// adding or removing a call changes what is written after it. A day has 1,277 records before the
// ones that depend on the day number.
void writeDay(Writer& out, Random& random, SyntheticHealthExport& totals, std::int64_t dayNumber) {
    const std::int64_t midnight = dayNumber * 86400 - 7200;
    Day day(out, random, totals, midnight);
    day.sleep();
    day.quantities("HKQuantityTypeIdentifierHeartRate", watch, "count/min", 300, 50, 140, 0,
                   "HKMetadataKeyHeartRateMotionContext");
    // The phone and the watch both report steps for the same day, so their readings overlap in
    // time.
    day.quantities("HKQuantityTypeIdentifierStepCount", phone, "count", 100, 10, 400, 0);
    day.quantities("HKQuantityTypeIdentifierStepCount", watch, "count", 100, 10, 400, 0);
    day.quantities("HKQuantityTypeIdentifierActiveEnergyBurned", watch, "kcal", 200, 0, 5, 3);
    day.quantities("HKQuantityTypeIdentifierBasalEnergyBurned", watch, "kcal", 100, 1, 3, 3);
    day.quantities("HKQuantityTypeIdentifierDistanceWalkingRunning", watch, "km", 100, 0, 1, 4);
    day.quantities("HKQuantityTypeIdentifierRespiratoryRate", watch, "count/min", 20, 12, 18, 1);
    day.quantities("HKQuantityTypeIdentifierHeartRateVariabilitySDNN", watch, "ms", 5, 20, 90, 3);
    day.quantities("HKQuantityTypeIdentifierOxygenSaturation", watch, "%", 6, 0, 1, 2);
    day.quantities("HKQuantityTypeIdentifierRestingHeartRate", watch, "count/min", 1, 50, 65, 0);
    day.quantities("HKQuantityTypeIdentifierWalkingHeartRateAverage", watch, "count/min", 1, 90, 110, 0);
    day.quantities("HKQuantityTypeIdentifierEnvironmentalAudioExposure", watch, "dBASPL", 24, 40, 80, 2);
    day.standHours();
    // Weight falls on even day numbers and workouts on odd ones, so they never share a day, and
    // the whole pattern repeats every 12 days. The first day, 18262, gets a weight but no blood
    // pressure, workout or mindful session.
    if (dayNumber % 2 == 0) day.quantities("HKQuantityTypeIdentifierBodyMass", phone, "kg", 1, 70, 80, 1);
    if (dayNumber % 3 == 0) day.bloodPressure();
    if (dayNumber % 2 == 1) day.workout();
    if (dayNumber % 4 == 0) {
        // An empty unit leaves out the unit attribute, and equal bounds of 0 fix the value at 0.
        day.quantities("HKCategoryTypeIdentifierMindfulSession", watch, "", 1, 0, 0, 0);
    }
    // A glucose sensor's reading every five minutes: the one type stored reading by reading with
    // hundreds of thousands of them (over 500,000 in the 1 GB export).
    day.quantities("HKQuantityTypeIdentifierBloodGlucose", "Glucose sensor", "mg/dL", 288, 70, 180, 0);
}

// One recording: a header, a blank line, then 30 seconds at 512 samples a second, which is 15,360
// lines with values from -500 to 1500 µV.
std::string ecgFile(Random& random, std::int64_t recorded) {
    std::string text = "Name,Jana\nDate of Birth,\"1980-02-03\"\nRecorded Date," + exportDate(recorded) +
                       "\nClassification,Sinus Rhythm\nSymptoms,\nSoftware Version,2\nDevice,\"Watch6,2\"\n"
                       "Sample Rate,512 hertz\nLead,Lead I\nUnit,µV\n\n";
    for (int i = 0; i < 30 * 512; ++i) text += numbers::fixed(random.between(-50000, 150000) / 100.0, 3) + "\n";
    return text;
}

}  // namespace

SyntheticHealthExport writeSyntheticHealthExport(const fs::path& zip, std::int64_t xmlBytes, int ecgFiles) {
    SyntheticHealthExport totals;
    Random random;
    const fs::path xml = zip.parent_path() / "export.xml.generating";
    std::int64_t day = startDay;
    {
        Writer out(xml);
        out.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        out.line("<!DOCTYPE HealthData [\n<!ELEMENT HealthData (ExportDate,Me,(Record|Correlation|Workout)*)>\n]>");
        out.line("<HealthData locale=\"en_SK\">");
        out.line(" <ExportDate value=\"2028-12-31 20:00:00 +0200\"/>");
        out.line(" <Me HKCharacteristicTypeIdentifierDateOfBirth=\"1980-02-03\" "
                 "HKCharacteristicTypeIdentifierBiologicalSex=\"HKBiologicalSexFemale\" "
                 "HKCharacteristicTypeIdentifierBloodType=\"HKBloodTypeAPositive\" "
                 "HKCharacteristicTypeIdentifierFitzpatrickSkinType=\"HKFitzpatrickSkinTypeNotSet\"/>");
        while (out.written() < xmlBytes) writeDay(out, random, totals, day++);
        // The loop above checks the size only between days, so the file can pass xmlBytes by most
        // of a day's entries plus this line. A limit below the size of the header gives no days at
        // all.
        out.line("</HealthData>");
        out.close();
        totals.xmlBytes = out.written();
    }

    // libzip reads these buffers in zip_close without owning them, so the vector has to stay alive
    // and unchanged until then.
    std::vector<std::string> ecgs;
    // The recordings lie 30 days apart at 12:00 local time, as 36000 seconds are 10:00 UTC. They
    // draw from the random source after the XML, so their samples change with xmlBytes too.
    for (int i = 0; i < ecgFiles; ++i) ecgs.push_back(ecgFile(random, (startDay + i * 30) * 86400 + 36000));

    int error = 0;
    zip_t* archive = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create " + zip.string());
    // Takes over the source: zip_file_add owns it once it succeeds, while after a failure it has
    // to be freed here. Discarding the archive drops what was added so far without writing a zip.
    const auto add = [&](const std::string& name, zip_source_t* source) {
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
    };
    // Only registers the file, from offset 0 to its end (-1); the data is read in zip_close.
    add("apple_health_export/export.xml", zip_source_file(archive, xml.c_str(), 0, -1));
    for (int i = 0; i < ecgFiles; ++i) {
        add("apple_health_export/electrocardiograms/ecg_" + numbers::integer(i) + ".csv",
            zip_source_buffer(archive, ecgs[static_cast<std::size_t>(i)].data(), ecgs[static_cast<std::size_t>(i)].size(), 0));
    }
    // The compressing and writing happen here. A failed close leaves the archive open, so it has
    // to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + zip.string());
    }
    // Can't come earlier, as zip_close still reads this file.
    fs::remove(xml);
    totals.ecgFiles = ecgFiles;
    return totals;
}

}  // namespace zelt::bench

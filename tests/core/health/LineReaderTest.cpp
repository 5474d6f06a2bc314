/*
 * Runs small hand-made health exports through LineSplitter and LineReader and checks what ends up
 * in ImportState. A test fills a HealthExport, sets the state's dates, flags or hand-off where
 * they matter, and calls read(), which feeds the export's text to the reader line by line. The
 * results are then read from that state: samples, workouts, profile, and daily aggregates under
 * keys of the form "day|type". The last two tests do without the reader: one drives the splitter
 * alone, the other checks the wording of a Result and the first value of an Agg.
 */
#include "ZeltCore/health/ExportText.hpp"
#include "ZeltCore/health/LineReader.hpp"
#include "ZeltCore/health/LineSplitter.hpp"
#include "tests/core/health/HealthTypeNames.hpp"
#include "tests/support/HealthExportBuilder.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace zelt::health {
namespace {

using test::HealthExport;
using test::HealthRecord;
using test::heartRate;
using test::sleep;

// Single readings of this type are kept as samples besides the daily aggregate, while heart rate
// has the aggregate alone; the tests below use the two for contrast.
constexpr const char* bodyMass = "HKQuantityTypeIdentifierBodyMass";

// Reads the export's text in blocks of seven bytes, so that lines are split across blocks.
void read(const HealthExport& data, ImportState& state) {
    // The splitter's callback holds a reference to the reader, so the reader must be declared
    // first and outlive it.
    LineReader reader(state);
    LineSplitter lines([&](std::string_view line) { reader.processLine(line); });
    const std::string xml = data.xml();
    // substr cuts the last block to what is left, so a text of 16 bytes goes in as 7, 7 and 2.
    for (std::size_t at = 0; at < xml.size(); at += 7) lines.feed(std::string_view(xml).substr(at, 7));
    // The splitter cannot know that an unterminated last line is complete until it is told that
    // the text has ended.
    lines.finish();
}

// An absent key gives a shared empty Agg, so a wrong key shows up as a failed comparison rather
// than an exception. Being static, it outlives the call that returns a reference to it. The price
// is that a count or sum of 0 does not tell an absent aggregate from an empty one; where that
// matters, tests ask contains() instead.
const Agg& aggregate(const ImportState& state, const std::string& key) {
    static const Agg none;
    const auto found = state.aggregates.find(key);
    return found == state.aggregates.end() ? none : found->second;
}

TEST(HealthLineReader, ReadsQuantityRecords) {
    HealthExport data;
    // 176 lb × 0.45359237 is 79.832257 kg, the value expected below. Adding the same record twice
    // checks that a type with samples drops the repetition.
    const HealthRecord weight{bodyMass, "2026-05-01 08:00:00 +0200", "2026-05-01 08:00:00 +0200", "176", "lb"};
    const HealthRecord pulse{heartRate, "2026-05-01 09:00:00 +0200", std::nullopt, "60", "count/min"};
    data.add(weight).add(weight).add(pulse).add(pulse);
    data.add(HealthRecord{heartRate, "2026-05-01 10:00:00 +0200", std::nullopt, "90", "count/min", "Phone"});
    // Counted among the records seen, but a value that is not a number adds nothing to the day:
    // the aggregate's count stays at 3.
    data.add(HealthRecord{heartRate, "2026-05-01 11:00:00 +0200", std::nullopt, "fast"});
    data.add(R"(<Record type="HKQuantityTypeIdentifierHeartRate" value="70"/>)");
    ImportState state;
    read(data, state);

    EXPECT_EQ(state.result.recordsSeen, 6);  // the record without a start date is not counted
    ASSERT_EQ(state.samples.size(), 1u);     // heart rate keeps daily values only; the weight once
    EXPECT_EQ(state.samples[0].type, bodyMass);
    // The date is rewritten in ISO form with the offset it was recorded in, not converted to UTC.
    EXPECT_EQ(state.samples[0].start, "2026-05-01T08:00:00+02:00");
    EXPECT_NEAR(*state.samples[0].value, 79.832257, 1e-6);
    EXPECT_EQ(state.samples[0].unit, "kg");
    // The repeated weight is left out of the daily aggregate too, not just out of the samples.
    EXPECT_EQ(aggregate(state, std::string("2026-05-01|") + bodyMass).count, 1);

    // Made of 60 and 60 from the Watch and 90 from the Phone: the sum is 210, and bySource holds
    // the sums 120 and 90, not the counts.
    const Agg& pulses = aggregate(state, std::string("2026-05-01|") + heartRate);
    EXPECT_EQ(pulses.count, 3);  // equal readings of a type without samples are both counted
    EXPECT_EQ(pulses.sum, 210);
    EXPECT_EQ(pulses.min, 60);
    EXPECT_EQ(pulses.max, 90);
    EXPECT_EQ(pulses.unit, "bpm");
    EXPECT_EQ(pulses.bySource, (std::map<std::string, double, std::less<>>{{"Phone", 90}, {"Watch", 120}}));
    EXPECT_TRUE(state.types.contains(heartRate));
}

// Metadata and statistics come on lines of their own, so the reader must know which element is
// open. One that closes itself with "/>" is finished at once and takes nothing from the lines
// after it.
TEST(HealthLineReader, AttachesMetadataAndWorkoutStatisticsToTheirElement) {
    HealthExport data;
    HealthRecord glucose{"HKQuantityTypeIdentifierBloodGlucose", "2026-05-01 08:00:00 +0200", std::nullopt, "99",
                         "mg/dL"};
    // The two sync keys are dropped, and the second meal time replaces the first, which leaves a
    // single entry with the value 2.
    glucose.metadata = {{"HKBloodGlucoseMealTime", "1"}, {"HKMetadataKeySyncIdentifier", "x"},
                        {"HKMetadataKeySyncVersion", "2"}, {"HKBloodGlucoseMealTime", "2"}};
    data.add(glucose);
    data.add(HealthRecord{bodyMass, "2026-05-01 09:00:00 +0200", std::nullopt, "80", "kg"});
    data.add(R"(<MetadataEntry key="after" value="a self-closing record"/>)");
    data.add(R"(<Workout workoutActivityType="HKWorkoutActivityTypeRunning" duration="1800" durationUnit="s" )"
             R"(sourceName="Watch" startDate="2026-05-01 18:00:00 +0200" endDate="2026-05-01 18:30:00 +0200">)");
    // Belongs to the workout: the body mass sample read before it must still have no metadata.
    data.add(R"(  <MetadataEntry key="HKIndoorWorkout" value="0"/>)");
    // 836.8 kJ divided by 4.184 is 200 kcal.
    data.add(R"(  <WorkoutStatistics type="HKQuantityTypeIdentifierActiveEnergyBurned" sum="836.8" unit="kJ"/>)");
    data.add(R"(  <WorkoutStatistics type="HKQuantityTypeIdentifierDistanceWalkingRunning" sum="5000" unit="m"/>)");
    data.add(R"(  <WorkoutStatistics type="HKQuantityTypeIdentifierHeartRate" average="150" maximum="171" unit="count/min"/>)");
    data.add("</Workout>");
    // Comes after the workout has closed. Were it still attached, the run's 200 kcal would change
    // or the next workout would get a value, and both are checked.
    data.add(R"(<WorkoutStatistics type="HKQuantityTypeIdentifierActiveEnergyBurned" sum="1" unit="kcal"/>)");
    data.add(R"(<Workout workoutActivityType="HKWorkoutActivityTypeYoga" duration="1.5" durationUnit="hr" )"
             R"(startDate="2026-05-02 18:00:00 +0200" endDate="2026-05-02 19:30:00 +0200"/>)");
    ImportState state;
    read(data, state);

    ASSERT_EQ(state.samples.size(), 2u);
    EXPECT_EQ(state.samples[0].metadata, (std::map<std::string, std::string>{{"HKBloodGlucoseMealTime", "2"}}));
    EXPECT_TRUE(state.samples[1].metadata.empty());
    ASSERT_EQ(state.workouts.size(), 2u);
    const WorkoutRow& run = state.workouts[0];
    EXPECT_EQ(run.activity, "Running");
    EXPECT_EQ(run.minutes, 30);
    EXPECT_NEAR(*run.kcal, 200, 1e-9);
    EXPECT_EQ(run.km, 5);
    EXPECT_EQ(run.avgHR, 150);
    EXPECT_EQ(run.maxHR, 171);
    // The key is built from the dates as the export writes them, not their ISO form, and from the
    // activity without its prefix. Parts and order have to match exactly for the fingerprint to be
    // equal.
    EXPECT_EQ(run.key, fingerprint({"Workout", "Watch", "2026-05-01 18:00:00 +0200", "2026-05-01 18:30:00 +0200",
                                    "Running"}));
    EXPECT_EQ(state.workouts[1].minutes, 90);
    EXPECT_EQ(state.workouts[1].kcal, std::nullopt);
    // The last workout closes itself, so it must be stored without waiting for an end tag.
    EXPECT_FALSE(state.currentWorkout);
}

// A record's metadata stays in memory until the record ends: an export that follows one record
// with endless metadata lines must not fill the memory.
TEST(HealthLineReader, KeepsABoundedAmountOfMetadataPerRecord) {
    HealthExport data;
    HealthRecord weight{bodyMass, "2026-05-01 08:00:00 +0200", std::nullopt, "80", "kg"};
    char key[8];
    // An entry takes 4 + 1000 bytes, 100,400 for the hundred. Counting names and values, 65
    // entries make 65,260 bytes and fit below 65,536; a 66th would not.
    for (int i = 0; i < 100; ++i) {
        std::snprintf(key, sizeof key, "k%03d", i);
        weight.metadata.emplace_back(key, std::string(1000, 'v'));
    }
    weight.metadata.emplace_back("k000", "short");  // a replacement that fits is taken
    data.add(weight);
    data.add(HealthRecord{bodyMass, "2026-05-02 08:00:00 +0200", std::nullopt, "81", "kg", "Watch",
                          {{"HKWasUserEntered", "1"}}});
    ImportState state;
    read(data, state);

    ASSERT_EQ(state.samples.size(), 2u);
    const auto& kept = state.samples[0].metadata;
    std::size_t bytes = 0;
    for (const auto& [name, value] : kept) bytes += name.size() + value.size();
    EXPECT_LE(bytes, 65536u);
    // The lower bound shows that reaching the limit keeps the entries taken so far instead of
    // dropping them. With 65 entries and k000 shortened by 995 bytes, 64,265 remain.
    EXPECT_GE(bytes, 60000u);
    EXPECT_EQ(kept.at("k000"), "short");
    EXPECT_FALSE(kept.contains("k099"));
    // The next record starts afresh.
    EXPECT_EQ(state.samples[1].metadata, (std::map<std::string, std::string>{{"HKWasUserEntered", "1"}}));
}

// Repetitions of a category record count once, even for stand hours, which leave no samples. A
// night belongs to the day on which it ends.
TEST(HealthLineReader, CountsCategoryRecordsOnceForTheirDay) {
    HealthExport data;
    // From 23:00 to 07:00 is 8 hours, and the whole night goes to 2 May; it is not divided at
    // midnight.
    const HealthRecord night{sleep, "2026-05-01 23:00:00 +0200", "2026-05-02 07:00:00 +0200",
                             "HKCategoryValueSleepAnalysisInBed"};
    const HealthRecord meditation{"HKCategoryTypeIdentifierMindfulSession", "2026-05-02 12:00:00 +0200",
                                  "2026-05-02 12:15:00 +0200"};
    data.add(night).add(night).add(meditation).add(meditation);
    // The end lies an hour before the start. The stage is still stored as a sample, but gives 0
    // hours rather than -1, which would shorten the day's sleep.
    data.add(HealthRecord{sleep, "2026-05-02 03:00:00 +0200", "2026-05-02 02:00:00 +0200",
                          "HKCategoryValueSleepAnalysisAsleepCore"});
    const HealthRecord stood{"HKCategoryTypeIdentifierAppleStandHour", "2026-05-02 09:00:00 +0200",
                             "2026-05-02 10:00:00 +0200", "HKCategoryValueAppleStandHourStood"};
    data.add(stood).add(stood);
    // An idle hour is counted as a record but does not add to StandHours, which stays at 1.
    data.add(HealthRecord{"HKCategoryTypeIdentifierAppleStandHour", "2026-05-02 10:00:00 +0200",
                          "2026-05-02 11:00:00 +0200", "HKCategoryValueAppleStandHourIdle"});
    ImportState state;
    read(data, state);

    EXPECT_EQ(state.result.recordsSeen, 8);
    ASSERT_EQ(state.samples.size(), 3u);  // one night, one session, one stage; no stand hours
    // The text is the category value without its type's prefix. The sample has neither number nor
    // unit; hours and minutes appear in the aggregates.
    EXPECT_EQ(state.samples[0].text, "InBed");
    EXPECT_EQ(state.samples[0].unit, "");
    EXPECT_EQ(state.samples[0].value, std::nullopt);
    EXPECT_EQ(state.samples[2].text, "AsleepCore");

    const Agg& inBed = aggregate(state, "2026-05-02|SleepInBed");
    EXPECT_EQ(inBed.count, 1);
    EXPECT_EQ(inBed.sum, 8);
    EXPECT_EQ(inBed.unit, "h");
    EXPECT_EQ(aggregate(state, "2026-05-02|SleepAsleep").sum, 0);  // ends before it starts
    EXPECT_EQ(aggregate(state, "2026-05-02|MindfulMinutes").sum, 15);
    EXPECT_EQ(aggregate(state, "2026-05-02|StandHours").sum, 1);
    // The set of types holds names from the export as well as the derived names that aggregates
    // use. The second check also shows that the stage of 0 hours was taken in, which the sum of 0
    // alone would not.
    EXPECT_TRUE(state.types.contains("HKCategoryTypeIdentifierAppleStandHour"));
    EXPECT_TRUE(state.types.contains("SleepAsleep"));
}

// Number parsers commonly accept "nan" and "inf" as valid input, so a value that parses is not yet
// one that can be stored. A single one in a daily sum would make the whole sum useless.
TEST(HealthLineReader, LeavesOutNumbersThatAreNotFinite) {
    HealthExport data;
    for (const char* value : {"nan", "inf", "-infinity"}) {
        data.add(HealthRecord{heartRate, "2026-05-01 09:00:00 +0200", std::nullopt, value, "count/min"});
        data.add(HealthRecord{bodyMass, "2026-05-01 09:00:00 +0200", std::nullopt, value, "kg"});
    }
    // Finite as written, but not once converted to centimetres.
    data.add(HealthRecord{"HKQuantityTypeIdentifierHeight", "2026-05-01 09:00:00 +0200", std::nullopt, "1e308", "ft"});
    data.add(HealthRecord{heartRate, "2026-05-01 10:00:00 +0200", std::nullopt, "60", "count/min"});
    data.add(R"(<Workout workoutActivityType="HKWorkoutActivityTypeRunning" duration="nan" durationUnit="min" )"
             R"(startDate="2026-05-01 18:00:00 +0200" endDate="2026-05-01 18:30:00 +0200">)");
    data.add(R"(<WorkoutStatistics type="HKQuantityTypeIdentifierActiveEnergyBurned" sum="inf" unit="kcal"/>)");
    // The two attributes are judged separately: the average is left out, while the maximum of 171
    // is kept.
    data.add(R"(<WorkoutStatistics type="HKQuantityTypeIdentifierHeartRate" average="nan" maximum="171"/>)");
    data.add("</Workout>");
    ImportState state;
    read(data, state);

    EXPECT_EQ(state.result.recordsSeen, 8);
    EXPECT_TRUE(state.samples.empty());
    const Agg& pulses = aggregate(state, std::string("2026-05-01|") + heartRate);
    EXPECT_EQ(pulses.count, 1);
    EXPECT_EQ(pulses.sum, 60);
    // A foot is 30.48 cm, and 1e308 × 30.48 exceeds the largest double, about 1.8e308. The finite
    // check therefore has to come after the conversion as well.
    EXPECT_EQ(aggregate(state, "2026-05-01|HKQuantityTypeIdentifierHeight").count, 0);
    ASSERT_EQ(state.workouts.size(), 1u);
    EXPECT_EQ(state.workouts[0].minutes, std::nullopt);
    EXPECT_EQ(state.workouts[0].kcal, std::nullopt);
    EXPECT_EQ(state.workouts[0].avgHR, std::nullopt);
    EXPECT_EQ(state.workouts[0].maxHR, 171);
}

// Reading starts a day before the cutoff because a night that ends on the cutoff day has begun the
// evening before. Records from before readFrom still count as seen, hence 3.
TEST(HealthLineReader, ReadsFromTheDayBeforeTheCutoff) {
    HealthExport data;
    data.add(HealthRecord{heartRate, "2026-05-08 23:00:00 +0200", std::nullopt, "60"});
    data.add(HealthRecord{sleep, "2026-05-09 23:00:00 +0200", "2026-05-10 06:00:00 +0200",
                          "HKCategoryValueSleepAnalysisAsleepDeep"});
    data.add(HealthRecord{heartRate, "2026-05-10 00:00:00 +0200", std::nullopt, "70"});
    // Lies wholly before readFrom, so neither it nor the statistics line after it may leave a
    // workout.
    data.add(R"(<Workout startDate="2026-05-08 18:00:00 +0200" endDate="2026-05-08 19:00:00 +0200">)");
    data.add(R"(<WorkoutStatistics type="HKQuantityTypeIdentifierDistanceCycling" sum="10" unit="mi"/>)");
    ImportState state;
    state.cutoff = "2026-05-10";
    state.readFrom = "2026-05-09";
    read(data, state);

    EXPECT_EQ(state.result.recordsSeen, 3);
    // Asks contains() because aggregate() would return an empty Agg for a missing day.
    EXPECT_FALSE(state.aggregates.contains(std::string("2026-05-08|") + heartRate));
    EXPECT_EQ(aggregate(state, "2026-05-10|SleepAsleep").sum, 7);
    EXPECT_EQ(aggregate(state, std::string("2026-05-10|") + heartRate).sum, 70);
    EXPECT_TRUE(state.workouts.empty());
}

TEST(HealthLineReader, ReadsTheExportDateAndTheProfile) {
    HealthExport data;
    // Keys lose their common prefix and coded values theirs, while the date stays as written. The
    // skin type is empty and so is missing from the profile.
    data.add(R"(<Me HKCharacteristicTypeIdentifierDateOfBirth="1980-02-03" )"
             R"(HKCharacteristicTypeIdentifierBiologicalSex="HKBiologicalSexFemale" )"
             R"(HKCharacteristicTypeIdentifierBloodType="HKBloodTypeAPositive" )"
             R"(HKCharacteristicTypeIdentifierFitzpatrickSkinType=""/>)");
    // The dates are compared as moments. 07:00+01:00 and 08:00+02:00 are both 06:00 UTC, though as
    // text the first would sort as older and the import would go on. With `full` set, the same
    // date does not stop it.
    const struct {
        std::optional<std::string> last;
        bool full;
        bool stop;
    } cases[] = {
        {std::nullopt, false, false},
        {"2026-05-20T08:00:00+02:00", false, true},   // the same export
        {"2026-05-20T07:00:00+01:00", false, true},   // the same moment, another offset
        {"2026-05-21T08:00:00+02:00", false, true},   // a newer one was imported
        {"2026-05-19T08:00:00+02:00", false, false},  // an older one
        {"2026-05-20T08:00:00+02:00", true, false},   // asked for in full
    };
    for (const auto& c : cases) {
        ImportState state;
        state.lastExportDate = c.last;
        state.full = c.full;
        read(data, state);
        EXPECT_EQ(state.rawExportDate, "2026-05-20 08:00:00 +0200");
        EXPECT_EQ(state.stop, c.stop) << c.last.value_or("none");
        // The profile is the same in every case, also where stop is set, since read() goes on
        // feeding lines and does not look at the flag.
        EXPECT_EQ(state.profile, (std::map<std::string, std::string>{
                                     {"DateOfBirth", "1980-02-03"}, {"BiologicalSex", "Female"}, {"BloodType", "APositive"}}));
    }
}

// With handOff set, older samples leave the state in batches while reading goes on. Batches in the
// order they came, followed by what is left in the state, must give the rows as read.
TEST(HealthLineReader, HandsOlderRowsOffInReadingOrder) {
    HealthExport data;
    for (int day = 1; day <= 5; ++day) {
        HealthRecord weight{bodyMass, "2026-05-0" + std::to_string(day) + " 08:00:00 +0200", std::nullopt,
                            std::to_string(80 + day), "kg"};
        // Metadata follows on lines after the record's own, so a row handed off as soon as it was
        // opened would lose it. Even days check this, odd days that nothing spills over to a
        // neighbour.
        if (day % 2 == 0) weight.metadata = {{"HKWasUserEntered", std::to_string(day)}};
        data.add(weight);
    }
    data.add(HealthRecord{sleep, "2026-05-05 23:00:00 +0200", "2026-05-06 07:00:00 +0200",
                          "HKCategoryValueSleepAnalysisInBed"});
    ImportState state;
    std::vector<SampleRow> rows;
    std::size_t batches = 0;
    state.handOff = [&](std::vector<SampleRow> batch) {
        ++batches;
        rows.insert(rows.end(), batch.begin(), batch.end());
    };
    state.handOffAbove = 2;
    read(data, state);

    // Of six rows at most two may remain, so at least four have gone through the callback.
    EXPECT_GE(batches, 2u);
    EXPECT_LE(state.samples.size(), 2u);
    rows.insert(rows.end(), state.samples.begin(), state.samples.end());
    ASSERT_EQ(rows.size(), 6u);
    for (int day = 1; day <= 5; ++day) {
        const SampleRow& row = rows[static_cast<std::size_t>(day - 1)];
        EXPECT_EQ(row.value, 80 + day);
        EXPECT_EQ(row.unit, "kg");
        EXPECT_EQ(row.start, "2026-05-0" + std::to_string(day) + "T08:00:00+02:00");
        EXPECT_EQ(row.metadata.size(), day % 2 == 0 ? 1u : 0u) << day;
    }
    EXPECT_EQ(rows[5].text, "InBed");
    EXPECT_EQ(rows[5].value, std::nullopt);
}

TEST(HealthLineReader, SplitsBlocksIntoLines) {
    std::vector<std::string> lines;
    // The second argument limits a line to 8 bytes. The long line is dropped whole, including the
    // part that arrives in the next block, and the line after it is read normally. Empty lines are
    // passed on.
    LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); }, 8);
    splitter.feed("ab\ncd");
    splitter.feed("ef\n\nthis line is too long");
    splitter.feed(" still\nlast");
    splitter.finish();
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cdef", "", "last"}));
}

TEST(HealthResult, WritesTheActivityLogLine) {
    Result result;
    result.mode = "delta";
    result.exportDate = "2026-05-20T08:00:00+02:00";
    result.recordsSeen = 1234567;
    result.samplesAdded = 12;
    result.daysUpdated = 3;
    result.workoutsAdded = 1;
    result.ecgAdded = 2;
    // Seconds are cut, not rounded: 75.9 is written as 75.
    result.seconds = 75.9;
    EXPECT_EQ(result.description(), "Apple Health delta import of export 2026-05-20T08:00:00+02:00: 1234567 records "
                                    "read, 12 new samples, 3 day×type aggregates updated, 1 workout, 2 ECGs (75s)");
    // Recordings stored before a run stay: the line says so beside the new ones, and a writing
    // of its own writes every count and the date.
    result.ecgAdded = 0;
    result.ecgKept = 2;
    // The first function writes counts, the seconds among them, and the second writes the date.
    // Brackets make it visible in the text which values went through them.
    const Result::Writing bracketed{[](std::int64_t count) { return "<" + std::to_string(count) + ">"; },
                                    [](const std::string& date) { return "[" + date.substr(0, 10) + "]"; }};
    EXPECT_EQ(result.description(bracketed),
              "Apple Health delta import of export [2026-05-20]: <1234567> records read, <12> new samples, <3> "
              "day×type aggregates updated, <1> workout, <0> new ECGs, <2> already stored (<75>s)");
    // A full import over stored samples stores its own in their place: none is called new.
    result.mode = "full";
    result.samplesReplaced = 9218;
    EXPECT_EQ(result.description(bracketed),
              "Apple Health full import of export [2026-05-20]: <1234567> records read, <12> samples stored in place "
              "of <9218>, <3> day×type aggregates updated, <1> workout, <0> new ECGs, <2> already stored (<75>s)");
    // Takes precedence over mode and counts: these are still set from above, yet the sentence
    // names just the date.
    result.alreadyImported = true;
    EXPECT_EQ(result.description(), "This export (2026-05-20T08:00:00+02:00) was already imported.");
    EXPECT_EQ(result.description(bracketed), "This export ([2026-05-20]) was already imported.");

    Agg agg;
    agg.add(4.5, "kg", "Scale");
    // The first value has to become sum, minimum and maximum alike; a minimum that began at 0
    // would stay there.
    EXPECT_EQ(agg, (Agg{4.5, 4.5, 4.5, 1, "kg", {{"Scale", 4.5}}}));
}

}  // namespace
}  // namespace zelt::health

#include "tools/sample-library/SampleHeartRecords.hpp"

#include <cmath>

#include "ZeltCore/util/Numbers.hpp"
#include "tools/sample-library/SampleHealth.hpp"
#include "tools/sample-library/SamplePatient.hpp"

namespace zelt::sample {
namespace {

struct Notification {
    std::int64_t daysBefore;  // before the export's last day
    int minute;               // of the local day
    const char* type;
    const char* threshold;  // the metadata's threshold, empty for none
};

// Rare, as on a healthy watch wearer: a fast pulse during runs and at a stressful time, a slow
// one in deep sleep, one irregular rhythm that the later recordings did not confirm.
constexpr Notification notifications[] = {
    {640, 18 * 60 + 25, "HKCategoryTypeIdentifierHighHeartRateEvent", "120 count/min"},
    {515, 3 * 60 + 40, "HKCategoryTypeIdentifierLowHeartRateEvent", "40 count/min"},
    {402, 11 * 60 + 5, "HKCategoryTypeIdentifierIrregularHeartRhythmEvent", ""},
    {260, 14 * 60 + 50, "HKCategoryTypeIdentifierHighHeartRateEvent", "120 count/min"},
    {180, 9 * 60, "HKCategoryTypeIdentifierLowCardioFitnessEvent", ""},
    {47, 2 * 60 + 15, "HKCategoryTypeIdentifierLowHeartRateEvent", "40 count/min"},
    {12, 16 * 60 + 30, "HKCategoryTypeIdentifierHighHeartRateEvent", "120 count/min"},
};

}  // namespace

void writeHeartRecords(std::int64_t number, std::int64_t midnight, double progress, int runMinutes,
                       const WatchRecordWriter& write) {
    const std::string key = numbers::integer(number);
    // Variability rises slowly as the running pays off; the watch measures it a few times a day.
    for (int reading = 0; reading < 3; ++reading) {
        const std::int64_t at = midnight + (2 + reading * 8) * 3600 + 900;
        const double ms = 36 + 9 * progress + 7 * jitter("hrv" + key, numbers::integer(reading));
        write("HKQuantityTypeIdentifierHeartRateVariabilitySDNN", "ms", at, at + 60, numbers::fixed(ms, 3), {});
    }
    // A brisk walk to work most days, and the run on running days.
    const int walk = static_cast<int>(std::lround(14 + 8 * jitter("walk", key)));
    const std::int64_t walkStart = midnight + 7 * 3600 + 1800;
    write("HKQuantityTypeIdentifierAppleExerciseTime", "min", walkStart, walkStart + walk * 60,
          numbers::integer(walk), {});
    if (runMinutes > 0) {
        const std::int64_t runStart = midnight + 18 * 3600;
        write("HKQuantityTypeIdentifierAppleExerciseTime", "min", runStart, runStart + runMinutes * 60,
              numbers::integer(runMinutes), {});
    }
    for (const Notification& n : notifications) {
        if (exportLastDay - n.daysBefore != number) continue;
        const std::int64_t at = midnight + n.minute * 60;
        Metadata metadata;
        if (*n.threshold) metadata.emplace_back("HKHeartRateEventThreshold", n.threshold);
        write(n.type, "", at, at + 600, "HKCategoryValueNotApplicable", metadata);
    }
}

}  // namespace zelt::sample

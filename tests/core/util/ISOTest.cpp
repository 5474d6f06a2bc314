/*
 * Checks the conversions between instants, seconds since 1970 and ISO text. Expected instants are
 * built in UTC by one helper, so they do not depend on the pinned local zone, which matters to
 * ISO::day. parseDateTime is strict about form and ranges, while epochSeconds reads fixed
 * positions and lets fields run over.
 */
#include <gtest/gtest.h>

#include "ZeltCore/util/ISO.hpp"

#include <cmath>
#include <optional>
#include <string>

using namespace zelt;
using namespace std::chrono;

namespace {
Instant utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return Instant{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s}};
}
}  // namespace

TEST(ISO, NowIsUTCWithWholeSeconds) {
    // A fixed clock makes the result repeatable. Its 999 milliseconds are dropped, not rounded up
    // to second 06.
    const Clock clock = [] { return utc(2024, 3, 10, 23, 30, 5) + milliseconds{999}; };
    EXPECT_EQ(ISO::now(clock), "2024-03-10T23:30:05Z");
    // This instant is half a second before 1970. Cutting toward zero would give
    // 1970-01-01T00:00:00, so the seconds must be rounded down.
    EXPECT_EQ(ISO::dateTime(utc(1969, 12, 31, 23, 59, 59) + milliseconds{500}), "1969-12-31T23:59:59Z");
}

TEST(ISO, DayIsTheLocalCalendarDay) {
    // The test main pins Europe/Bratislava: UTC+1 in winter, UTC+2 in summer.
    EXPECT_EQ(ISO::day(utc(2024, 3, 10, 23, 30, 0)), "2024-03-11");
    // 22:15 UTC is 00:15 on 2 July in summer time; the next case, 21:59:59, is the last second of
    // 1 July.
    EXPECT_EQ(ISO::day(utc(2024, 7, 1, 22, 15, 0)), "2024-07-02");
    EXPECT_EQ(ISO::day(utc(2024, 7, 1, 21, 59, 59)), "2024-07-01");
    EXPECT_EQ(ISO::day(utc(2023, 12, 31, 23, 0, 0)), "2024-01-01");
}

TEST(ISO, ParsesOnlyTheInternetDateTimeForm) {
    const Instant instant = utc(2024, 3, 10, 23, 30, 0);
    EXPECT_EQ(ISO::parseDateTime("2024-03-10T23:30:00Z"), instant);
    EXPECT_EQ(ISO::parseDateTime("2024-03-11T00:30:00+01:00"), instant);
    // 18:00 at five and a half hours behind UTC is 23:30 UTC: the offset is subtracted, and here
    // it is negative.
    EXPECT_EQ(ISO::parseDateTime("2024-03-10T18:00:00-05:30"), instant);
    EXPECT_EQ(ISO::parseDateTime("2024-02-29T00:00:00Z"), utc(2024, 2, 29, 0, 0, 0));
    EXPECT_EQ(ISO::parseDateTime(ISO::dateTime(instant)), instant);

    // Near misses of the one accepted form: fractions, a missing zone, small letters, an offset
    // without its colon, second 60. The years 0812 and 9999 are refused although their texts are
    // well formed.
    for (const char* text : {"2024-03-10", "2024-03-10T23:30:00", "2024-03-10T23:30:00.123Z",
                             "2024-03-10 23:30:00Z", "2024-03-10t23:30:00z", "2023-02-29T00:00:00Z",
                             "2024-13-01T00:00:00Z", "2024-03-10T24:00:00Z", "2024-03-10T23:60:00Z",
                             "2024-03-10T23:30:60Z", "2024-03-10T23:30:00+0100", "2024-03-10T23:30:00+01:60",
                             "+024-03-10T23:30:00Z", "2024-03-10T23:30:00Z ", "",
                             "0812-01-02T03:04:05Z", "9999-12-31T23:59:59Z"}) {
        EXPECT_FALSE(ISO::parseDateTime(text)) << text;
    }
}

// The health export's form and the stored ISO form, read by fixed positions.
TEST(ISO, EpochSecondsReadsDatesByPosition) {
    // The first five texts name one instant: 07:36 at +2 and 01:36 at -4 are both 05:36 UTC. A
    // text without a zone is read as UTC.
    const struct {
        std::string text;
        std::optional<double> seconds;
    } cases[] = {
        {"2026-05-19T07:36:00+02:00", 1779168960},
        {"2026-05-19 07:36:00 +0200", 1779168960},
        {"2026-05-19 05:36:00 Z", 1779168960},
        {"2026-05-19 05:36:00", 1779168960},
        {"2026-05-19 01:36:00 -0400", 1779168960},
        {"2026-05-19 07:36:0", std::nullopt},
        {"2026-05-xx 07:36:00 +0200", std::nullopt},
        {"1970-01-01 00:00:00 +0000", 0},
        {"1969-12-31 23:59:59 +0000", -1},
        // Fields are not range-checked: month 13 is January of the next year.
        {"2025-13-01 00:00:00", 1767225600},
    };
    for (const auto& c : cases) EXPECT_EQ(ISO::epochSeconds(c.text), c.seconds) << c.text;
}

TEST(ISO, WritesDaysAndDateTimesWithoutZone) {
    EXPECT_EQ(ISO::dayText(2024, 3, 5), "2024-03-05");
    EXPECT_EQ(ISO::dayText(987, 12, 1), "0987-12-01");
    // The minus sign comes in addition to the four year digits.
    EXPECT_EQ(ISO::dayText(-5, 1, 1), "-0005-01-01");
    EXPECT_EQ(ISO::dayAfterEpoch(0), "1970-01-01");
    EXPECT_EQ(ISO::dayAfterEpoch(-1), "1969-12-31");
    EXPECT_EQ(ISO::dayAfterEpoch(19782), "2024-02-29");
    EXPECT_EQ(ISO::dayAfterEpoch(-719162), "0001-01-01");

    EXPECT_EQ(ISO::dateTimeWithoutZone(1709623800.9), "2024-03-05T07:30:00");
    EXPECT_EQ(ISO::dateTimeWithoutZone(-0.5), "1969-12-31T23:59:59");
    EXPECT_EQ(ISO::dateTimeWithoutZone(-62135596800.0), "0001-01-01T00:00:00");
    EXPECT_EQ(ISO::dateTimeWithoutZone(253402300799.5), "9999-12-31T23:59:59");
    // The first value is half a second before year 1 and the second is the first moment of year
    // 10000. NaN fails every ordering comparison, so a test for too small or too large would not
    // catch it.
    for (const double outside : {-62135596800.5, 253402300800.0, 1e300, std::nan("")})
        EXPECT_EQ(ISO::dateTimeWithoutZone(outside), "") << outside;
}

TEST(ISO, OffsetsGiveTheSameInstantAndNearMissesGiveNothing) {
    const Instant expected = utc(2024, 3, 5, 6, 40, 0);
    EXPECT_EQ(ISO::parseDateTime("2024-03-05T07:40:00+01:00"), expected);
    EXPECT_EQ(ISO::parseDateTime("2024-03-05T06:40:00Z"), expected);
    // 02:10 plus the four and a half hours it lies behind UTC is 06:40.
    EXPECT_EQ(ISO::parseDateTime("2024-03-05T02:10:00-04:30"), expected);
    for (const char* bad : {"2024-03-05T07:40:00", "2024-03-05T07:40+01:00", "2024-03-05T07:40:00.5Z",
                            "2024-02-30T07:40:00Z", "2024-03-05 07:40:00Z", "2024-03-05T24:00:00Z", ""}) {
        EXPECT_FALSE(ISO::parseDateTime(bad)) << bad;
    }
}

// The application clock and the "now" launch argument that pins it.

#include <gtest/gtest.h>

#include <chrono>

#include "Zeltara/Model/AppClock.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

// Dereferences the result unchecked, so it must only be given days that exist.
zelt::Date midnight(int year, int month, int day) { return *zelt::calendar::localMidnight(year, month, day); }

TEST(AppClock, OnlyARealDayPinsIt) {
    struct Case {
        const char* text;
        std::optional<zelt::Date> today;
    };
    for (const Case& c :
         {Case{"2026-11-20", midnight(2026, 11, 20)}, Case{"2024-02-29", midnight(2024, 2, 29)},
          // The day daylight saving time begins keeps its date.
          Case{"2026-03-29", midnight(2026, 3, 29)}, Case{"2026-02-30", std::nullopt}, Case{"2026-13-01", std::nullopt},
          Case{"2026-1-20", std::nullopt}, Case{"20261120", std::nullopt}, Case{"", std::nullopt},
          Case{"2026-11-20T08", std::nullopt}}) {
        // An impossible day gives no clock at all rather than being moved to a neighboring one: 30
        // February does not become 2 March. Missing padding, missing hyphens and a trailing time
        // are refused as well.
        const auto clock = AppClock::pinnedTo(c.text);
        // Fails in both directions, also when a clock appears where none is expected. Past this
        // line c.today is set whenever clock is, which makes the dereference below valid.
        ASSERT_EQ(clock.has_value(), c.today.has_value()) << c.text;
        if (!clock) continue;
        EXPECT_EQ(clock->today(), *c.today) << c.text;
        // Only the day of now is checked; its time of day is left open.
        EXPECT_EQ(zelt::calendar::isoDay(clock->now()), c.text) << c.text;
        EXPECT_EQ(clock->now(), clock->now()) << c.text;  // stopped
    }
}

TEST(AppClock, TheNowArgumentPinsTheModelsClockAndWhatScreensReadWith) {
    Harness harness(Arguments{{"now", "2026-11-20"}});
    harness.put("a.txt", "alpha");
    AppModel& model = harness.startAndSettle();
    EXPECT_EQ(model.clock().today(), midnight(2026, 11, 20));

    QObject owner;
    std::optional<zelt::Date> seen;
    // The outer lambda supplies the reader, the reader returns the now of its ReadContext, and the
    // last lambda stores it in seen. This shows that reads receive the pinned time and not the
    // machine's.
    new ScreenLoad<std::optional<zelt::Date>>(
        model, owner, {}, [] { return [](const ReadContext& context) { return std::optional(context.now); }; },
        [&seen](std::optional<zelt::Date> now) { seen = now; });
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
    EXPECT_EQ(*seen, model.clock().now());

    // A text that is no day leaves the machine's clock.
    Harness running(Arguments{{"now", "someday"}});
    running.needsSetup = true;
    const zelt::Date now = running.start().clock().now();
    // The two clocks are read one after the other, so they can only be compared within a
    // tolerance.
    EXPECT_LT(std::chrono::abs(now - zelt::calendar::dateOf(std::chrono::system_clock::now())),
              std::chrono::minutes(1));
}

}  // namespace
}  // namespace zeltara::test

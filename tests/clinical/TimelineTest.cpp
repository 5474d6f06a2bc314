/*
 * Tests the rules behind the medication timeline without drawing it: which marks form bars, where
 * axis ticks fall, which span the axis covers, which rows appear in which order, and how they are
 * worded. Helpers build medications from dated marks and turn the results into plain strings, so
 * failures print readable dates. Dates are parsed or built in local time, and the current moment
 * is passed in as a fixed value, so the results do not depend on the day of the run. Timeline
 * entries refer to their medications, so a test must keep those alive as long as the entries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "Zeltara/Clinical/TimelineRules.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zeltara::clinical {
namespace {

using zelt::Date;
using zelt::Clinical::Mark;
using zelt::Clinical::Medication;
using zelt::test::localTime;

// Dereferences the optional without a check, so it must only be given text that parses.
Date day(const std::string& text) { return *zelt::Clinical::day(text); }

Medication withMarks(std::vector<Mark> marks, std::string detail = "5 mg") {
    Medication m;
    m.id = m.name = "Ramipril";
    m.detail = std::move(detail);
    m.marks = std::move(marks);
    // Walks m.marks because the parameter has already been moved from. The dates mirror the marks,
    // unreadable ones included.
    for (const Mark& mark : m.marks) m.dates.push_back(mark.date);
    return m;
}

// Turns bars into pairs of ISO days so that expectations can be written as text; the time of day
// is lost.
std::vector<std::pair<std::string, std::string>> spans(const Medication& m) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TimelineSegment& s : segments(m)) out.emplace_back(zelt::calendar::isoDay(s.from), zelt::calendar::isoDay(s.to));
    return out;
}

TEST(TimelineSegments, JoinsTakenMarksUpTo1098DaysApartAndEndsAtAStop) {
    using Spans = std::vector<std::pair<std::string, std::string>>;
    // Days that share the daylight-saving state, so that the 1,098 days are exactly 94,867,200 seconds.
    EXPECT_EQ(spans(withMarks({{"2018-01-10", "current", true}, {"2021-01-12", "current", true}})),
              (Spans{{"2018-01-10", "2021-01-12"}}));
    // One day more than the case above: 1,099 days split the bar into two single-day ones.
    EXPECT_EQ(spans(withMarks({{"2018-01-10", "current", true}, {"2021-01-13", "current", true}})),
              (Spans{{"2018-01-10", "2018-01-10"}, {"2021-01-13", "2021-01-13"}}));
    // The stop closes the bar on its own date. The next mark is only 142 days later, well within
    // the joining distance, yet it starts a new bar.
    EXPECT_EQ(spans(withMarks({{"2018-01-10", "current", true}, {"2019-01-10", "stopped", true},
                               {"2019-06-01", "current", true}})),
              (Spans{{"2018-01-10", "2019-01-10"}, {"2019-06-01", "2019-06-01"}}));
    EXPECT_EQ(spans(withMarks({{"2018-01-10", "current", true}})), (Spans{{"2018-01-10", "2018-01-10"}}));
    EXPECT_EQ(spans(withMarks({{"2018-01-10", "current", true}, {"2018-02-10", "current", false}})),
              (Spans{{"2018-01-10", "2018-01-10"}}))
        << "only taken marks make bars";
}

TEST(TimelineSegments, SingleDosesAreNeverJoined) {
    struct Case {
        const char* detail;
        bool single;
    };
    // The word has to stand alone: a hyphen ends it, so "once-weekly" counts, while "onceweekly"
    // and "concentrate", which contains the same four letters, do not. Case is ignored.
    for (const Case& c : {Case{"Single dose", true}, Case{"JEDNORAZOVO", true}, Case{"once", true},
                          Case{"once-weekly", true}, Case{"onceweekly", false}, Case{"5 mg daily", false},
                          Case{"concentrate", false}}) {
        EXPECT_EQ(describesSingleDose(c.detail), c.single) << c.detail;
        // The two marks lie 60 days apart, so they would join into one bar unless the detail
        // describes a single dose.
        const auto m = withMarks({{"2020-01-10", "current", true}, {"2020-03-10", "current", true}}, c.detail);
        EXPECT_EQ(segments(m).size(), c.single ? 2u : 1u) << c.detail;
    }
}

TEST(TimelineMarks, PartialDatesCoveredByAFullDayAreDropped) {
    // The month 2021-03 is dropped because 2021-03-10 gives a full day in it, even though that
    // mark is not a taken one. The unreadable date is dropped too, which leaves 2019 and 2020-07
    // as taken marks and the recommended one as the other.
    const auto m = withMarks({{"2021-03", "current", true}, {"2021-03-10", "recommended", false}, {"2019", "current", true},
                              {"2020-07", "current", true}, {"not a date", "current", true}});
    const auto taken = takenMarks(m);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].date, day("2019")) << "a year alone stands for 1 July";
    EXPECT_EQ(zelt::calendar::isoDay(taken[0].date), "2019-07-01");
    EXPECT_EQ(zelt::calendar::isoDay(taken[1].date), "2020-07-15");
    ASSERT_EQ(otherMarks(m).size(), 1u);
}

TEST(TimelineAxis, Ticks) {
    const auto labels = [](Date lower, Date upper) {
        std::vector<std::string> out;
        for (const TimelineTick& tick : ticks({lower, upper})) out.push_back(tick.label);
        return out;
    };
    const Date start = localTime(2010, 3, 1, 0);
    // A year here is 365.25 days, or 31,557,600 seconds, so the ends fall near but not exactly on
    // calendar anniversaries.
    const auto years = [&](double span) {
        return start + std::chrono::microseconds(static_cast<std::int64_t>(span * 31'557'600.0 * 1e6));
    };
    EXPECT_EQ(labels(start, years(1.6)).front(), "Apr 10") << "1.6 years: months";
    // From March 2010, 1.7 years reach into November 2011, so only one January lies inside and the
    // axis has a single label.
    EXPECT_EQ(labels(start, years(1.7)), (std::vector<std::string>{"2011"}));
    EXPECT_EQ(labels(start, years(14)), (std::vector<std::string>{"2012", "2014", "2016", "2018", "2020", "2022", "2024"}));
    // The step goes from two years to five between spans of 14 and 15 years. Labels fall on
    // multiples of the step, not on offsets from the start, so the first is 2015 and not 2010.
    EXPECT_EQ(labels(start, years(15)), (std::vector<std::string>{"2015", "2020", "2025"}));
    // About six months give a tick every second month and about three months one every month. In
    // both cases May is skipped because its first day lies before the start.
    EXPECT_EQ(labels(localTime(2024, 5, 10, 0), localTime(2024, 11, 20, 0)),
              (std::vector<std::string>{"Jun 24", "Aug 24", "Oct 24"}));
    EXPECT_EQ(labels(localTime(2024, 5, 10, 0), localTime(2024, 8, 20, 0)),
              (std::vector<std::string>{"Jun 24", "Jul 24", "Aug 24"}));
    EXPECT_DOUBLE_EQ(xPosition({start, years(2)}, years(1), 200), 100);
}

TEST(TimelineDomain, EndsAfterTheLatestMentionWhenTheAxisWouldBeInverted) {
    const Date now = localTime(2026, 11, 20);
    const auto entryAt = [](const std::string& date) {
        // Static, so the medications outlive the lambda call, and a deque, so that adding one
        // leaves pointers to the earlier ones valid.
        static std::deque<Medication> kept;  // the entries point into it
        kept.push_back(withMarks({{date, "recommended", false}}));
        return TimelineEntry::of(kept.back());
    };
    constexpr auto days = [](int n) { return std::chrono::seconds(86'400LL * n); };
    // Mentions 200 days ahead: lower 110 days ahead, after today + 45 days.
    const auto ahead = std::vector<TimelineEntry>{entryAt("2027-06-08")};
    // The lower end is the mention less 90 days, 110 days from now. The usual upper end, now plus
    // 45 days, would come before it, so the upper end becomes the mention plus 45 days.
    const TimelineDomain domain = timelineDomain(ahead, {}, now);
    EXPECT_LT(domain.lower, domain.upper);
    EXPECT_EQ(domain.upper, day("2027-06-08") + days(45));
    // Exactly 135 days ahead would divide by zero.
    const auto edge = std::vector<TimelineEntry>{TimelineEntry{"x", nullptr, {now + days(135)}}};
    const TimelineDomain even = timelineDomain(edge, {}, now);
    EXPECT_LT(even.lower, even.upper);
    EXPECT_GT(xPosition(even, now + days(135), 100), 0);
    // The usual case: 90 days before the earliest to 45 days after now; a period's start wins.
    const auto past = std::vector<TimelineEntry>{entryAt("2020-01-01")};
    EXPECT_EQ(timelineDomain(past, {}, now).lower, day("2020-01-01") - days(90));
    EXPECT_EQ(timelineDomain(past, {}, now).upper, now + days(45));
    TimelinePeriod custom{TimeRange::custom, day("2021-01-01"), day("2021-12-31")};
    // A chosen period replaces the 90 and 45 day margins. One day is added to its end so that 31
    // December is covered in full.
    EXPECT_EQ(timelineDomain(past, custom, now), (TimelineDomain{day("2021-01-01"), day("2021-12-31") + days(1)}));
}

TEST(TimelineRows, PeriodFilterAndOrder) {
    const auto med = [](std::string name, std::vector<std::string> dates, bool active,
                        zelt::Clinical::MedicationKind kind = zelt::Clinical::MedicationKind::medication) {
        Medication m;
        m.id = m.name = std::move(name);
        m.names = {m.name, "Brand " + m.name};
        m.dates = std::move(dates);
        m.isActive = active;
        m.kind = kind;
        return m;
    };
    // Vitamin is left out as a supplement, and Undated because "soon" is no date, although both
    // are active. Earlier and Latest share a date to test the tie.
    const std::vector<Medication> list{med("Old", {"2015-01-01"}, false), med("Earlier", {"2022-01-01"}, false),
                                       med("Spanning", {"2024-06-01", "2019-01-01"}, false),
                                       med("Current", {"2021-01-01"}, true),
                                       med("Vitamin", {"2024-01-01"}, true, zelt::Clinical::MedicationKind::supplement),
                                       med("Undated", {"soon"}, true), med("Latest", {"2022-01-01"}, false)};
    const auto names = [&](const TimelinePeriod& period, std::string_view filter) {
        std::vector<std::string> out;
        for (const TimelineEntry& entry : timelineEntries(list, period, filter)) out.push_back(entry.id);
        return out;
    };
    EXPECT_EQ(names({}, ""), (std::vector<std::string>{"Current", "Spanning", "Earlier", "Latest", "Old"}))
        << "current first, then latest first; ties keep the list's order";
    TimelinePeriod since2020{TimeRange::y5, day("2020-06-01"), std::nullopt};
    // One date inside the period is enough: Spanning stays for 2024 despite its 2019 mention, and
    // only Old drops out.
    EXPECT_EQ(names(since2020, ""), (std::vector<std::string>{"Current", "Spanning", "Earlier", "Latest"}));
    // The filter ignores case and searches the alternative names as well. It is not trimmed, so
    // the trailing space in the next check matches nothing.
    EXPECT_EQ(names({}, "brand old"), (std::vector<std::string>{"Old"}));
    EXPECT_TRUE(names({}, "Old ").empty());
    EXPECT_EQ(timelineCaption(1, false, "all time"), "1 medication mentioned, all time");
    EXPECT_EQ(timelineCaption(0, true, "all time"), "0 medications matching, all time");
    EXPECT_EQ(timelinePlaceholder("xyz").title, "No medication matches “xyz”");

    InMemoryUserDefaults defaults;
    // Unknown stored text falls back to the whole time range.
    EXPECT_EQ(timelinePeriod("nonsense", {defaults, localTime(2026, 11, 20)}).range, TimeRange::all);
}

TEST(TimelineTexts, HoverLineAndAccessibility) {
    Medication m;
    m.name = "Ibuprofen";
    m.status = "stopped";
    m.lastDate = "2017-03-15";
    m.mentions = 1;
    // With no detail the line goes straight from the name to the dash; once a dose is set below,
    // it follows the name after a dot. Without takenFrom the text says the medication was never
    // recorded as taken.
    EXPECT_EQ(hoverDescription(m),
              "Ibuprofen — stopped 15 Mar 2017; 1 mention, never recorded as taken. Click to see every mention.");
    EXPECT_EQ(timelineAccessibility(m), "Ibuprofen, 1 mention, asked about or offered, never recorded as taken, stopped");
    m.detail = "400 mg";
    m.status = "current";
    m.isActive = true;
    m.mentions = 3;
    m.takenFrom = "2016-01";
    EXPECT_EQ(hoverDescription(m), "Ibuprofen · 400 mg — current at the latest mention; 3 mentions, recorded as taken "
                                   "from Jan 2016. Click to see every mention.");
    EXPECT_EQ(timelineAccessibility(m), "Ibuprofen, 3 mentions, recorded as taken from Jan 2016 to 15 Mar 2017, current");
}

}  // namespace
}  // namespace zeltara::clinical

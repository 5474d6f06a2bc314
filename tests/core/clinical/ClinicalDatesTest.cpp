/*
 * Checks how partial dates are read and compared, how a page gets the date of its visit, and how
 * measurements are ordered. The date cases call day and earliest on plain text. The other tests
 * fill a FixtureLibrary of their own and read it back through VisitDates::load or the SQL order
 * clauses. Rows have to be in place before load, because later lookups go to the loaded byDoc map.
 */
#include <gtest/gtest.h>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/clinical/VisitDates.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt::Clinical {
namespace {

using test::localTime;

TEST(ClinicalDay, ReadsPartialDatesAsLocalMidnight) {
    struct Case {
        std::string text;
        Date expected;
    };
    // A bare year stands for 1 July and a bare month for the 15th, so a partial date falls near
    // the middle of its span. Parts that are not integers are skipped rather than rejected:
    // "2023-xx-05" leaves 2023 and 5, which then read as year and month and give 15 May.
    const Case cases[] = {
        {"2023", localTime(2023, 7, 1, 0)},
        {"2023-04", localTime(2023, 4, 15, 0)},
        {"2023-04-09T10:30:00", localTime(2023, 4, 9, 0)},
        {"2023-4-9", localTime(2023, 4, 9, 0)},
        {"2023-xx-05", localTime(2023, 5, 15, 0)},
        {"2023-03-26", localTime(2023, 3, 26, 0)},  // daylight saving starts that night
        {"2023-10-29", localTime(2023, 10, 29, 0)},
        {"2023-13-01", localTime(2024, 1, 1, 0)},   // out of range rolls over
        {"2024-02-30", localTime(2024, 3, 1, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(day(c.text), c.expected) << c.text;
}

TEST(ClinicalDay, GivesNothingWithoutAnInteger) {
    for (const char* text : {"", "unknown", "03.04.2023", "--"}) EXPECT_EQ(day(std::string(text)), std::nullopt) << text;
    EXPECT_EQ(day(std::nullopt), std::nullopt);
    // A year beyond the calendar's range is no date rather than a wrapped one.
    EXPECT_EQ(day(std::string("99999999999")), std::nullopt);
}

TEST(ClinicalEarliest, PrefersAnEarlierPartialDateOnlyOutsideTheDay) {
    using List = std::vector<std::string>;
    // The year 2023 ends before 2024-02-01, so the partial date wins. In the next two cases the
    // partial date contains the full one, and the more precise text is kept in either order.
    EXPECT_EQ(earliest(List{"2024-02-01", "2023"}), "2023");
    EXPECT_EQ(earliest(List{"2024-02-01", "2024-02"}), "2024-02-01");
    EXPECT_EQ(earliest(List{"2024", "2024-02-01"}), "2024-02-01");
    EXPECT_EQ(earliest(List{"2024-05", "2023-05"}), "2023-05");
    EXPECT_EQ(earliest(List{}), std::nullopt);
    // A text with a time is passed over, not shortened to its day; on the next line the later
    // 2025-01-01 wins for that reason.
    EXPECT_EQ(earliest(List{"2024-02-01T10:00"}), std::nullopt);
    EXPECT_EQ(earliest(List{"2024-02-01T10:00", "2025-01-01"}), "2025-01-01");
}

TEST(VisitDates, TakesTheNarrowestRangeCoveringThePage) {
    test::FixtureLibrary library;
    library.add(test::DocumentRow{.id = "d1", .path = "a.pdf"});
    library.add(test::DocumentRow{.id = "d2", .path = "b.pdf"});
    library.add(test::EventRow{.docID = "d1", .date = "2020-01-01", .pageStart = 1, .pageEnd = 10});
    library.add(test::EventRow{.docID = "d1", .date = "2020-02-02", .pageStart = 3, .pageEnd = 4});
    library.add(test::EventRow{.docID = "d2", .date = "2021-01-01", .pageStart = 4, .pageEnd = 2});
    library.add(test::EventRow{.docID = "d2", .date = "2021-02-02", .pageStart = 6});
    library.add(test::EventRow{.docID = "d2", .date = "2021-03-03", .pageStart = 8, .pageEnd = 9});
    library.add(test::EventRow{.docID = "d2", .date = "2021-04-04", .pageStart = 8, .pageEnd = 9});
    // Without a date or a start page a row cannot place a visit, so this one and the next are
    // dropped on load. That is why page 3 of d2 has no date below and byDoc holds four of its six
    // rows.
    library.add(test::EventRow{.docID = "d2", .date = std::nullopt, .pageStart = 1, .pageEnd = 20});
    library.add(test::EventRow{.docID = "d2", .date = "2021-05-05", .pageStart = std::nullopt, .pageEnd = 20});

    const VisitDates visits = VisitDates::load(library.db());
    // Page 3 lies in both 1-10 and 3-4, and the shorter range wins; page 7 is left with the wide
    // one.
    EXPECT_EQ(visits.date("d1", 3), "2020-02-02");
    EXPECT_EQ(visits.date("d1", 7), "2020-01-01");
    EXPECT_EQ(visits.date("d1", 11), std::nullopt);
    EXPECT_EQ(visits.date("d1", std::nullopt), std::nullopt);
    EXPECT_EQ(visits.date(std::nullopt, 3), std::nullopt);
    EXPECT_EQ(visits.date("d3", 3), std::nullopt);
    EXPECT_EQ(visits.date("d2", 4), "2021-01-01");  // end below start covers the start page only
    EXPECT_EQ(visits.date("d2", 3), std::nullopt);
    EXPECT_EQ(visits.date("d2", 6), "2021-02-02");  // no end: the start page only
    EXPECT_EQ(visits.date("d2", 7), std::nullopt);
    EXPECT_EQ(visits.date("d2", 9), "2021-03-03");  // equal ranges: the first listed
    EXPECT_EQ(visits.byDoc.at("d2").size(), 4u);
}

TEST(VisitDates, FailingQueryGivesNone) {
    test::FixtureLibrary library;
    library.db().execute("DROP TABLE events");
    // With the table gone, load returns an empty map instead of throwing.
    EXPECT_TRUE(VisitDates::load(library.db()).byDoc.empty());
}

TEST(MeasurementOrder, NewestFirstPutsUntimedRowsAtTheEndOfTheirDay) {
    test::FixtureLibrary library;
    library.db().execute(
        "CREATE TABLE m (label TEXT, date TEXT, value REAL, at TEXT, source TEXT);"
        "INSERT INTO m VALUES ('timed', '2024-05-01', 5, '2024-05-01T08:00', 'apple_health');"
        "INSERT INTO m VALUES ('untimed', '2024-05-01', 6, NULL, 'manual_log');"
        "INSERT INTO m VALUES ('novalue', '2024-05-01', NULL, NULL, 'document');"
        "INSERT INTO m VALUES ('older', '2024-04-30', 1, NULL, 'document');"
        "INSERT INTO m VALUES ('document', '2024-05-01', 6, NULL, 'document');");
    auto labels = [&](std::string_view order) {
        std::vector<std::string> out;
        for (const auto& row : library.db().query("SELECT label FROM m ORDER BY " + std::string(order), {})) {
            out.push_back(*row.string("label"));
        }
        return out;
    };
    // Within 1 May the untimed rows count as later than the 08:00 one, and the row without a value
    // as earliest. The second list is the exact reverse of the first, so both clauses must change
    // together.
    EXPECT_EQ(labels(newestFirst), (std::vector<std::string>{"document", "untimed", "timed", "novalue", "older"}));
    EXPECT_EQ(labels(oldestFirst), (std::vector<std::string>{"older", "novalue", "timed", "untimed", "document"}));
}

}  // namespace
}  // namespace zelt::Clinical

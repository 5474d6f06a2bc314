/*
 * Checks how chart requests in JSON become charts, against a library filled with two lab
 * documents, a visit, two Apple Health samples and one logged reading. A request reaches ChatTools
 * in one of two ways: makeChart returns the chart with its failures and its count of dropped
 * values, and run returns the text for the model with the step that may carry the chart. The
 * helpers of the fixture write the two forms of a series, by measurement name or by SQL. Since the
 * fixture is built anew for each test, a test may drop a view without harming the next one.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/core/agent/AgentLibrary.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using test::reading;
using Point = ChatChart::Point;

class ChatChartTool : public ::testing::Test {
protected:
    // The readings overlap on purpose: Alpha on 2023-01-10 stands in both labs with the same
    // value, Zeta changes its unit from mmol/L to mg/dL at its newest reading, and Weight comes
    // from a document as well as from Apple Health. A change here moves the point counts and
    // labels expected below.
    void SetUp() override {
        library.add({.id = "eeee000000000001", .path = "a.pdf", .title = "Lab A", .date = "2023-01-10",
                     .observations = {reading("Alpha", "2023-01-10", 5.9, "%"), reading("Zeta", "2023-01-10", 3.1, "mmol/L"),
                                      reading("Zeta", "2024-05-31", 120, "mg/dL")}});
        library.add({.id = "eeee000000000002", .path = "b.pdf", .title = "Lab B", .date = "2024-02-01",
                     .observations = {reading("Alpha", "2023-01-10", 5.9, "%"), reading("Alpha", "2024-02-01", 5.9, "%"),
                                      reading("Zeta", "2024-02-01", 3.4, "mmol/L")}});
        // The type row and its samples are entered separately, so the count of 2 and the date
        // range must be kept in step with the two samples by hand.
        library.healthType("HKQuantityTypeIdentifierBodyMass", "Weight", "sample", "kg", 2, "2024-01-01", "2024-03-01");
        library.healthSample("HKQuantityTypeIdentifierBodyMass", "2024-01-01T08:00:00+01:00", 80.5, "kg");
        library.healthSample("HKQuantityTypeIdentifierBodyMass", "2024-03-01T08:00:00+01:00", 79.0, "kg");
        library.add({.id = "eeee000000000003", .path = "c.pdf", .title = "Visit", .date = "2024-02-15",
                     .observations = {reading("Weight", "2024-02-15", 81, "kg")}});
        library.loggedReading("Waist", "2024-01-05", 92, "cm");
        tools = std::make_unique<ChatTools>(library.library());
    }

    // Drops the failures and the count of values left out, so tests that look at those call
    // makeChart themselves.
    ChatChart chart(const json& request) { return tools->makeChart(request).chart; }

    // A series by measurement name; the sql and unit keys are present but null, not missing.
    static json metric(const std::string& label, const std::string& name) {
        return {{"label", label}, {"metric", name}, {"sql", nullptr}, {"unit", nullptr}};
    }
    static json query(const std::string& label, const std::string& sql) {
        return {{"label", label}, {"metric", nullptr}, {"sql", sql}, {"unit", "u"}};
    }

    test::AgentLibrary library;
    // Declared after the library, so it is destroyed before the library it was built from.
    std::unique_ptr<ChatTools> tools;
};

// The request says "alpha" while the readings say "Alpha", so names must match whatever their
// case. The label is taken from the request, not from the measurement.
TEST_F(ChatChartTool, MeasurementSeries) {
    // Copies of one reading in two documents give one point; the same value on another day another.
    const ChatChart hba1c = chart({{"title", "Sugar"}, {"kind", "bar"}, {"series", {metric("A1c", "alpha")}}});
    EXPECT_EQ(hba1c.title, "Sugar");
    EXPECT_EQ(hba1c.kind, "bar");
    ASSERT_EQ(hba1c.series.size(), 1u);
    EXPECT_EQ(hba1c.series[0].label, "A1c");
    EXPECT_EQ(hba1c.series[0].origin, "document");
    // Three Alpha readings give two points. The 5.9 of 2023-01-10 is in both labs and is credited
    // to Lab A; the 5.9 of 2024-02-01 has another date and stays.
    EXPECT_EQ(hba1c.series[0].points, (std::vector<Point>{{"2023-01-10", 5.9, "Lab A", "eeee000000000001", 1},
                                                           {"2024-02-01", 5.9, "Lab B", "eeee000000000002", 1}}));

    // Only the unit of the newest reading in range.
    const ChatChart ldl = chart({{"series", {metric("Zeta", "Zeta")}}});
    // A request without title and kind falls back to "Chart" and "line".
    EXPECT_EQ(ldl.title, "Chart");
    EXPECT_EQ(ldl.kind, "line");
    // Zeta has 3.1 and 3.4 mmol/L and then 120 mg/dL. The newest reading sets the unit, so the two
    // older ones are left out instead of sharing an axis with numbers of another scale.
    EXPECT_EQ(ldl.series[0].unit, "mg/dL");
    EXPECT_EQ(ldl.series[0].points.size(), 1u);
    // Compared as plain text, "2024-05-31" sorts after "2024-05", so a bound that names a month
    // has to cover its last day.
    const ChatChart ldlBefore = chart({{"to", "2024-05"}, {"from", "2023"}, {"series", {metric("Zeta", "Zeta")}}});
    EXPECT_EQ(ldlBefore.series[0].points.size(), 1u);  // 2024-05-31 is inside "to" 2024-05
    // With April as the end, the mg/dL reading is out of range. The newest one left is 3.4 mmol/L,
    // and 3.1 joins it for two points.
    const ChatChart ldlEarly = chart({{"to", "2024-04"}, {"series", {metric("Zeta", "Zeta")}}});
    EXPECT_EQ(ldlEarly.series[0].unit, "mmol/L");
    EXPECT_EQ(ldlEarly.series[0].points.size(), 2u);

    // Documents and Apple Health: two series, suffixed; a log alone: one series, "(manual log)".
    const ChatChart weight = chart({{"series", {metric("Weight", "Weight"), metric("Waist", "Waist"), metric("None", "Nothing")}}});
    // Three requested series become four, because Weight splits by origin. The count is asserted
    // first, since the lines below index up to 3.
    ASSERT_EQ(weight.series.size(), 4u);
    EXPECT_EQ(weight.series[0].label, "Weight · documents");
    EXPECT_EQ(weight.series[1].label, "Weight · Apple Health");
    EXPECT_EQ(weight.series[1].origin, "apple_health");
    EXPECT_EQ(weight.series[1].points.size(), 2u);
    EXPECT_EQ(weight.series[2].label, "Waist (manual log)");
    EXPECT_EQ(weight.series[2].origin, "document");
    // A name without readings keeps its place as an empty series, which lets the reply say "no
    // data" for it.
    EXPECT_EQ(weight.series[3], (ChatChart::Series{"None", "", "document", {}}));

    EXPECT_TRUE(chart({{"from", "2030"}, {"series", {metric("Alpha", "Alpha")}}}).series[0].points.empty());
}

TEST_F(ChatChartTool, QuerySeries) {
    // Uses at(0), so a request that gives no series throws and fails the test instead of reading
    // past the end.
    const auto points = [&](const std::string& sql) { return chart({{"series", {query("Q", sql)}}}).series.at(0).points; };
    // The query returns the newer row first and its other value as text: the points come back in
    // date order and '1.5' as a number. A closing semicolon is accepted, and source, document and
    // page stay unset.
    EXPECT_EQ(points("SELECT '2024-02-01', 2 UNION ALL SELECT '2023-01-01', '1.5';"),
              (std::vector<Point>{{"2023-01-01", 1.5, {}, {}, {}}, {"2024-02-01", 2, {}, {}, {}}}));
    // In turn: a statement that is no SELECT, a single column, two columns of one name, a null
    // date, a value that is no number, and a write behind a WITH. The series still exists in these
    // cases, but has no points.
    for (const std::string sql : {"PRAGMA table_info(documents)", "SELECT '2024-01-01'", "SELECT '2024-01-01' AS d, 1 AS d",
                                  "SELECT NULL, 1", "SELECT '2024', 'x'", "WITH x AS (SELECT 1) DELETE FROM documents"})
        EXPECT_TRUE(points(sql).empty()) << sql;
    // i runs from 1 to 6000 while the date text runs from 6000 down to 0001, so the rows arrive in
    // reverse date order. Padding to four digits makes text order equal number order. Of the 6000
    // rows, 5000 are kept.
    const std::vector<Point> many = points(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
        "SELECT printf('%04d', 6001 - i), i FROM n");
    EXPECT_EQ(many.size(), 5000u);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), [](const Point& a, const Point& b) { return a.date < b.date; }));

    // Seven entries give at most six series; an entry with neither metric nor sql gives none.
    json seven = json::array();
    seven.push_back({{"label", "empty"}, {"metric", ""}, {"sql", nullptr}});
    for (int i = 0; i < 7; ++i) seven.push_back(query("S", "SELECT '2024', 1"));
    // The array holds eight entries, the empty one and seven queries. Five series come back
    // because the empty entry uses up one of the six places: 6 - 1 = 5.
    EXPECT_EQ(chart({{"series", seven}}).series.size(), 5u);
}

TEST_F(ChatChartTool, ValuesThatAreNotFiniteNeverReachAChart) {
    const ChatTools::ChartResult result = tools->makeChart(
        {{"title", "T"}, {"series", {query("Q", "SELECT '2024-01-01', 1e999 UNION ALL SELECT '2024-01-02', 'nan' "
                                                "UNION ALL SELECT '2024-01-03', '-inf' UNION ALL SELECT '2024-01-04', 4")}}});
    // SQLite reads 1e999 as infinity, and the texts 'nan' and '-inf' would parse as numbers that
    // are not finite. These three are counted and the 4 remains.
    EXPECT_EQ(result.nonFiniteDropped, 3);
    EXPECT_EQ(result.chart.series[0].points, (std::vector<Point>{{"2024-01-04", 4, {}, {}, {}}}));

    // The one row is dropped, so nothing is left to draw. The count in the text tells the model
    // that this differs from a query without rows.
    const auto [text, step] = tools->run("make_chart", json{{"title", "T"}, {"series", {query("Q", "SELECT '2024', 1e999")}}});
    EXPECT_EQ(text, "No data found for this chart; nothing was shown. Check the measurement names (see the list in your "
                    "instructions) or the SQL.\n(Values left out because they were not finite numbers: 1.)");
    EXPECT_FALSE(step.chart);
}

TEST_F(ChatChartTool, DispatchDescribesWhatWasDrawn) {
    const auto [text, step] = tools->run(
        "make_chart", json{{"title", "Weight"}, {"kind", "line"}, {"from", nullptr}, {"to", nullptr},
                           {"series", {metric("Weight", "Weight"), metric("Nothing", "Nothing")}}});
    // The latest value goes by date, not by size: for Apple Health 80.5 is followed by 79.0, so
    // latest equals min here.
    EXPECT_EQ(text, "Chart “Weight” is now shown to the user under your answer.\n"
                    "Weight · documents [kg] from document: 1 points, 2024-02-15 → 2024-02-15, min 81.0, max 81.0, latest 81.0\n"
                    "Weight · Apple Health [kg] from apple_health: 2 points, 2024-01-01 → 2024-03-01, min 79.0, max 80.5, latest 79.0\n"
                    "Nothing: no data");
    EXPECT_EQ(step.summary, "Charted: Weight");
    EXPECT_EQ(step.detail, "Weight · documents, Weight · Apple Health, Nothing");
    ASSERT_TRUE(step.chart);
    // The series without data stays in the chart, since another one has points; below, where the
    // sole series is empty, no chart is attached.
    EXPECT_EQ(step.chart->series.size(), 3u);

    const auto [emptyText, emptyStep] = tools->run("make_chart", json{{"title", "X"}, {"series", {metric("N", "Nothing")}}});
    EXPECT_EQ(emptyStep.summary, "No data to chart");
    EXPECT_EQ(emptyStep.detail, "N");
    EXPECT_FALSE(emptyStep.chart);
}

TEST_F(ChatChartTool, AFailedMeasurementReadIsToldToTheModel) {
    // Without the view the read fails when its statement is prepared, which must not pass for a
    // measurement without readings.
    library.db().execute("DROP VIEW measurements");
    const ChatTools::ChartResult result = tools->makeChart({{"series", {metric("Weight", "Weight")}}});
    // The series looks just like the one of an unknown name, so the failures list is what tells
    // the two apart.
    EXPECT_EQ(result.chart.series, (std::vector<ChatChart::Series>{{"Weight", "", "document", {}}}));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_THAT(result.failures[0], ::testing::StartsWith("SQLite prepare failed: no such table: measurements\nSELECT"));

    const auto [text, step] = tools->run("make_chart", json{{"title", "W"}, {"series", {metric("Weight", "Weight")}}});
    EXPECT_THAT(text, ::testing::StartsWith(
                          "Nothing was shown: a series of this chart could not be read, and the chart would look whole "
                          "without it. Tell the user that the chart could not be made.\nError: the records could not "
                          "be read: SQLite prepare failed: no such table: measurements\nSELECT"));
    // The summary gives the reason in plain words, while the SQLite message and its statement go
    // into the text for the model.
    EXPECT_EQ(step.summary, "Chart not shown: The library's database could not be read.");
    EXPECT_FALSE(step.chart);
}

// A chart one of whose series could not be read would show the others as if they were all:
// none is shown, whichever series failed, and the model is told why.
TEST_F(ChatChartTool, AChartWithASeriesThatCouldNotBeReadIsNotShown) {
    struct Case {
        const char* name;
        json series;
        bool dropMeasurements;
    };
    const Case cases[] = {
        {"a measurement read fails", {query("Q", "SELECT '2024-01-01', 1"), metric("Weight", "Weight")}, true},
        {"a series' query fails",
         {metric("Weight", "Weight"), query("Q", "SELECT date, value FROM no_such_table")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dropMeasurements) library.db().execute("DROP VIEW IF EXISTS measurements");
        const auto [text, step] = tools->run("make_chart", json{{"title", "W"}, {"series", c.series}});
        EXPECT_FALSE(step.chart);
        // Checks the openings alone, because the rest depends on which read failed.
        EXPECT_THAT(step.summary, ::testing::StartsWith("Chart not shown: "));
        EXPECT_THAT(text, ::testing::StartsWith("Nothing was shown: a series of this chart could not be read"));
        EXPECT_THAT(text, ::testing::HasSubstr("\nError: the records could not be read: SQLite "));
    }
}

}  // namespace
}  // namespace zelt

/*
 * Checks how a printed reference range becomes a band on the chart, or a reason for leaving it
 * out. The helpers build MetricData by hand from rows listed newest first, and reference() then
 * picks a range and judges its age, form and unit. The outcome is a band, a reason with its
 * explanation, or an empty result when meal groups are mixed. The last test covers the unit worked
 * out for a value whose report printed none.
 */
#include <gtest/gtest.h>

#include "Zeltara/Measurements/MetricData.hpp"
#include "tests/measurements/TestRows.hpp"

using namespace zeltara;
using namespace zeltara::test;
using Row = zelt::MeasurementRow;
using zelt::SQLValue;

namespace {

// The defaults describe a plain glucose report in mmol/L, so a test names only what matters to it.
// An empty valueOriginal means the printed number equals value.
struct Printed {
    std::string date;
    double value = 5;
    std::string unit = "mmol/L";
    std::optional<std::string> range;
    std::optional<std::string> unitOriginal = "mmol/L";
    std::optional<double> valueOriginal;
    std::string name = "Glucose";
    std::string source = "document";
};

// A missing range or printed unit becomes SQL null, but value_original is filled in every case,
// falling back to value. Equal numbers thus stand for a result that was not converted.
Row documentRow(const Printed& p) {
    return row({{"date", text(p.date)}, {"name", text(p.name)}, {"value", real(p.value)}, {"unit", text(p.unit)},
                {"source", text(p.source)}, {"ref_range", p.range ? text(*p.range) : SQLValue()},
                {"unit_original", p.unitOriginal ? text(*p.unitOriginal) : SQLValue()},
                {"value_original", real(p.valueOriginal.value_or(p.value))}});
}

// Gives each row a group of its own and keeps the order, so callers list the newest row first. An
// empty unit gets an empty key.
MetricData referenceData(const std::vector<Printed>& rows, std::string name = "Glucose", std::string unit = "mmol/L") {
    MetricData data;
    data.name = std::move(name);
    data.isFamily = data.name == "Glucose";
    for (const Printed& p : rows) data.groups.push_back({documentRow(p)});
    data.unit = unit;
    data.unitKey = unit == "" ? "" : "mmol/l";
    return data;
}

}  // namespace

TEST(Reference, BandInTheChartedUnit) {
    // The outer space and newline are trimmed from the text, while the spaces around the dash
    // stay.
    const auto reference = referenceData({{.date = "2024-03-05", .range = " 3.9 - 5.6\n"}}).reference();
    ASSERT_TRUE(reference.band);
    EXPECT_EQ(reference.band->low, 3.9);
    EXPECT_EQ(reference.band->high, 5.6);
    EXPECT_FALSE(reference.band->converted);
    EXPECT_EQ(reference.band->caption, "Reference 3.9\u20135.6 mmol/L (as printed on the 5 Mar 2024 result)");
    EXPECT_EQ(reference.text, "3.9 - 5.6");
    EXPECT_EQ(reference.date, "2024-03-05");
    EXPECT_EQ(reference.reason, std::nullopt);
}

TEST(Reference, ConvertsRangesPrintedInAnotherUnit) {
    // Printed in mg/dL, charted in mmol/L; an upper bound alone stays alone.
    const auto both = referenceData({{.date = "2024-03-05", .range = "70-100", .unitOriginal = "mg/dL", .valueOriginal = 99}})
                          .reference();
    ASSERT_TRUE(both.band);
    EXPECT_EQ(both.band->low, 3.89);
    EXPECT_EQ(both.band->high, 5.55);
    EXPECT_TRUE(both.band->caption.ends_with(", converted)"));

    // 100 / 18.02 is about 5.55. The lower bound stays empty instead of becoming 0, and the
    // caption says "below".
    const auto upper = referenceData({{.date = "2024-03-05", .range = "<100", .unitOriginal = "mg/dL", .valueOriginal = 99}})
                           .reference();
    ASSERT_TRUE(upper.band);
    EXPECT_EQ(upper.band->low, std::nullopt);
    EXPECT_EQ(upper.band->high, 5.55);
    EXPECT_EQ(upper.band->caption, "Reference below 5.55 mmol/L (as printed on the 5 Mar 2024 result, converted)");
}

TEST(Reference, SkipsPlaceholderRanges) {
    // Placeholders are passed over whatever their letter case or outer spaces, and the search goes
    // on to older rows until 2 March gives a real range.
    const auto reference = referenceData({{.date = "2024-03-05", .range = "N/A"},
                                   {.date = "2024-03-04", .range = " \u2014 "},
                                   {.date = "2024-03-03", .range = "na"},
                                   {.date = "2024-03-02", .range = "3.5-5.0"}})
                               .reference();
    ASSERT_TRUE(reference.band);
    EXPECT_EQ(reference.date, "2024-03-02");
}

TEST(Reference, StaleAfterMoreThan1098Days) {
    // 7 January 2021 to 10 January 2024 is exactly 1,098 days of 24 hours (both in winter time).
    const auto atLimit = referenceData({{.date = "2024-01-10"}, {.date = "2021-01-07", .range = "3-5"}}).reference();
    EXPECT_TRUE(atLimit.band);

    // One day earlier makes 1,099 days.
    const auto stale = referenceData({{.date = "2024-01-10"}, {.date = "2021-01-06", .range = "3-5"}}).reference();
    EXPECT_FALSE(stale.band);
    EXPECT_EQ(stale.reason, MetricData::Reference::Reason::stale);
    EXPECT_EQ(stale.explanation(),
              "printed 6 Jan 2021, more than three years before the latest result \u2014 not drawn on the chart");
}

TEST(Reference, DescriptiveRanges) {
    // The explanation names the unit the report printed, mg/dL, not the charted mmol/L.
    const auto reference = referenceData({{.date = "2024-03-05", .range = "negative", .unitOriginal = "mg/dL"}}).reference();
    EXPECT_EQ(reference.reason, MetricData::Reference::Reason::descriptive);
    EXPECT_FALSE(reference.isInterval);
    EXPECT_EQ(reference.explanation(),
              "written as text on 5 Mar 2024, values in mg/dL \u2014 not drawn on the chart");

    // With no unit printed or stored, the part about the values' unit is left out of the sentence.
    const auto unitless = referenceData({{.date = "2024-03-05", .unit = "", .range = "see comment", .unitOriginal = std::nullopt}},
                                 "Antibodies", "")
                              .reference();
    EXPECT_EQ(unitless.printedUnit, "");
    EXPECT_EQ(unitless.explanation(), "written as text on 5 Mar 2024 \u2014 not drawn on the chart");
}

TEST(Reference, IncompatibleUnits) {
    // The range row is in a unit that is not charted.
    const auto other = referenceData({{.date = "2024-03-05"}, {.date = "2024-03-01", .unit = "mg/dL", .range = "70-100"}})
                           .reference();
    // Here the row itself is stored in mg/dL. That differs from a row stored in mmol/L whose
    // report printed mg/dL, which can be converted.
    EXPECT_EQ(other.reason, MetricData::Reference::Reason::incompatibleUnit);
    EXPECT_EQ(other.explanation(), "printed 1 Mar 2024 in a unit that is not charted here \u2014 not drawn");

    // The only bound does not convert: no unit printed and no rule for the analyte.
    const auto lost = referenceData({{.date = "2024-03-05", .unit = "", .range = "<5", .unitOriginal = std::nullopt,
                               .name = "Vitamin X"}},
                             "Vitamin X", "")
                          .reference();
    EXPECT_EQ(lost.reason, MetricData::Reference::Reason::incompatibleUnit);
    // The text was still read as an interval; it is the conversion that failed, so isInterval can
    // be true without a band.
    EXPECT_TRUE(lost.isInterval);
}

TEST(Reference, NoBandAcrossMealGroups) {
    // The two ranges end at 5.6 and 7.8, so one band would misjudge one of the meals. Filtering to
    // fasting leaves a single meal group, and its band comes back.
    MetricData data = referenceData({{.date = "2024-03-05", .range = "3.9-5.6", .name = "Fasting glucose"},
                              {.date = "2024-03-04", .range = "3.9-7.8", .name = "Glucose after lunch"}});
    EXPECT_EQ(data.reference(), MetricData::Reference{});
    EXPECT_EQ(data.reference().explanation(), "");
    EXPECT_TRUE(data.filtered({MealTime::fasting}).reference().band);
}

TEST(Reference, PrintedUnitOfARow) {
    const MetricData weight = referenceData({}, "Weight", "kg");
    // 176.4 / 80 is about 2.205, the pounds in a kilogram, so the printed unit is inferred and
    // marked as not printed.
    EXPECT_EQ(weight.printedUnit(documentRow({.value = 80, .unit = "kg", .unitOriginal = std::nullopt, .valueOriginal = 176.4})),
              "lb (unit not printed)");
    // A unit that was printed is trimmed and used as it stands, with no note.
    EXPECT_EQ(weight.printedUnit(documentRow({.value = 80, .unit = "kg", .unitOriginal = " lbs ", .valueOriginal = 176.4})),
              "lbs");
    // valueOriginal falls back to 80, so nothing was converted and the stored unit is also the
    // printed one.
    EXPECT_EQ(weight.printedUnit(documentRow({.value = 80, .unit = "kg", .unitOriginal = std::nullopt})), "kg");
    // 99 / 5.5 = 18, which fits glucose going from mg/dL to mmol/L.
    EXPECT_EQ(referenceData({}, "Glucose").printedUnit(documentRow({.value = 5.5, .unitOriginal = std::nullopt, .valueOriginal = 99})),
              "mg/dL (unit not printed)");
    // 175 / 69 is about 2.54, the centimetres in an inch. The unit is left at mmol/L, so it is not
    // what points to inches.
    EXPECT_EQ(referenceData({}, "Height").printedUnit(documentRow({.value = 175, .unitOriginal = std::nullopt, .valueOriginal = 69})),
              "in (unit not printed)");
    // The numbers differ but no rule explains them, so the unit stays empty.
    EXPECT_EQ(referenceData({}, "Ferritin").printedUnit(documentRow({.value = 2, .unitOriginal = std::nullopt, .valueOriginal = 1})),
              "");
}

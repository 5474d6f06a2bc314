#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/measurements/MeasurementRow.hpp"
#include "Zeltara/Measurements/ChartPoint.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Measurements/MealTime.hpp"
#include "Zeltara/Measurements/Reading.hpp"
#include "Zeltara/Measurements/ReferenceBand.hpp"
#include "Zeltara/Measurements/ResultGrouping.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zeltara {

// One measurement (or the glucose family) as loaded from documents, measurement logs and
// Apple Health: its readings newest first, each a group of rows of the measurements view
// whose first row represents it, and the unit it is charted in. Everything the screens show
// of it is derived from this value without touching the database again.
struct MetricData {
    struct UnitCount {
        std::string unit;
        std::int64_t count = 0;
        bool operator==(const UnitCount&) const = default;
    };

    // How a chart colours the measurement.
    class ColorBy final {
    public:
        enum Case { source, meal };
        constexpr ColorBy(Case value) : value_(value) {}
        static std::optional<ColorBy> fromRawValue(std::string_view raw);
        static const std::vector<ColorBy>& allCases();
        Case value() const { return value_; }
        std::string_view rawValue() const;
        std::string_view id() const { return rawValue(); }
        bool operator==(const ColorBy&) const = default;

    private:
        Case value_;
    };

    // The reference range a chart draws as a band, or why it draws none.
    struct Reference {
        enum class Reason { stale, descriptive, incompatibleUnit };

        std::optional<ReferenceBand> band;
        std::optional<Reason> reason;
        std::optional<std::string> text;
        std::string printedUnit;
        std::optional<std::string> date;
        bool isInterval = false;

        // The sentence shown in place of the band; empty without a reason.
        std::string explanation() const;

        bool operator==(const Reference&) const = default;
    };

    std::string name;
    std::vector<ReadingGroup> groups;
    std::string unit;
    std::string unitKey;
    std::vector<UnitCount> otherUnits;
    bool isFamily = false;
    std::set<MealTime> shownMeals;
    // The meal time of each reading, in the order of `groups`: worked out once at load, since
    // every meal, period or colouring change asks again. Empty (or of another length) means it
    // is worked out from the readings' names when asked; code that replaces `groups` replaces
    // this too or clears it.
    std::vector<MealTime> meals;

    // --- Loading

    // Reads every row of the measurement (every member for "Glucose"), adds the daily Apple
    // Health averages where the measurement has them, merges rows into readings and picks the
    // charted unit. Never fails: a failing statement contributes no rows, and its message is
    // added to `failures` when given.
    static MetricData load(zelt::Database& db, std::string_view name, zelt::ReadFailures* failures = nullptr);
    // The label under which a reading that is not from a document names its source.
    static std::string sourceLabel(const std::optional<std::string>& source, std::string_view detail);
    // The reading's date as shown beside a value, with its clock time when known.
    static std::string when(const std::optional<zelt::MeasurementRow>& row);

    // --- Readings and series

    std::vector<ReadingGroup> visibleGroups(TimeRange range, const PeriodContext& context) const;
    // The positions in `groups` of the same readings.
    std::vector<std::size_t> visibleIndices(TimeRange range, const PeriodContext& context) const;
    // A copy holding only the readings at `indices` (ascending), their meals with them.
    MetricData only(const std::vector<std::size_t>& indices) const;
    // A copy cut to a custom period; other periods leave the data unchanged.
    MetricData scoped(TimeRange range, const PeriodContext& context) const;
    // A copy restricted to the given meal times (only for the glucose family, and only when
    // some are given).
    MetricData filtered(const std::set<MealTime>& meals) const;
    std::map<MealTime, std::int64_t> mealCounts() const;
    // The meal time of the reading at `index` in `groups`.
    MealTime mealAt(std::size_t index) const;
    // Whether the readings in view all belong to one meal group.
    bool oneMealGroup() const;
    std::optional<ChartPoint> point(const ReadingGroup& group) const;
    std::string contextText(const ReadingGroup& group, bool includeMeal) const;
    std::vector<Reading> readings(TimeRange range, const PeriodContext& context) const;
    std::vector<ChartSeries> series(TimeRange range, ColorBy colorBy, const PeriodContext& context) const;
    std::optional<zelt::MeasurementRow> latest() const;
    std::optional<zelt::MeasurementRow> previous() const;

    // --- Reference range

    Reference reference() const;
    // The unit a document row's values were printed in.
    std::string printedUnit(const zelt::MeasurementRow& row) const;

    // Whether the group's first row has a value, a date and the charted unit.
    bool isCharted(const ReadingGroup& group) const;

    bool operator==(const MetricData&) const = default;
};

}  // namespace zeltara

#pragma once

// The readings table's rows of one Apple Health type (or the paired blood-pressure members),
// kept compact: numbers and dates per row, each text (day, time, unit, source, context, series)
// stored once and referred to by number. A row's texts are made when the table shows or writes
// it. Built by the series reader off the GUI thread, then only read (shared as const).

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Zeltara/Views/ReadingRows.hpp"

namespace zeltara {
struct ChartPoint;
struct ChartSeries;
}

namespace zeltara::activity {

class HealthRows final : public ReadingRows {
public:
    static constexpr double none = std::numeric_limits<double>::quiet_NaN();

    // A row as the reader adds it; texts by value, stored once however often they repeat.
    struct Added {
        zelt::Date date;
        double value = 0;
        std::string_view day;  // the stored day, "YYYY-MM-DD"
        std::string_view time;
        std::string_view unit;
        std::string_view series;
        std::string_view source;
        std::string_view context;
        // The chart point's own texts: its source line, and whether it has a context at all.
        std::string_view pointSource;
        bool hasContext = false;
        double low = none;
        double high = none;
        std::int64_t count = -1;  // none
    };

    // Daily rows round their values by magnitude; single readings to two decimals.
    explicit HealthRows(bool daily);

    void add(const Added& row);
    void reserve(std::size_t rows) { rows_.reserve(rows); }

    // The blood-pressure rows: each systolic reading with its diastolic partner of the same
    // instant in one row, or marked "no diastolic value"; the diastolic readings are not listed
    // alone.
    std::shared_ptr<HealthRows> pairedBloodPressure(const ChartSeries& diastolic) const;

    // The chart point of a single reading, as the series reader makes it.
    ChartPoint point(std::size_t row) const;
    double value(std::size_t row) const { return rows_[row].value; }
    // Rows with the same number here have the same chart source.
    std::uint32_t pointSourceOf(std::size_t row) const { return rows_[row].pointSource; }

    std::size_t size() const override { return rows_.size(); }
    Reading reading(std::size_t row) const override;
    std::int64_t id(std::size_t row) const override { return static_cast<std::int64_t>(row); }
    zelt::Date date(std::size_t row) const override { return rows_[row].date; }
    std::optional<double> number(std::size_t row, readings::Column column) const override;
    std::string_view text(std::size_t row, readings::Column column) const override;
    bool anyFlagged() const override { return false; }
    bool anyPaired() const override { return paired_; }

private:
    struct Row {
        zelt::Date date;
        double value = 0;
        double secondary = none;
        double low = none;
        double high = none;
        std::int64_t count = -1;
        std::uint32_t day = 0, time = 0, unit = 0, series = 0, source = 0, context = 0, pointSource = 0;
        bool hasContext = false;
    };

    std::uint32_t textIndex(std::string_view text);
    // Rows in a row mostly repeat the texts of the one before (its unit, source, context, day):
    // each field's last text is compared before any look-up.
    enum Field { dayField, timeField, unitField, seriesField, sourceField, contextField, pointSourceField, fieldCount };
    std::uint32_t fieldIndex(Field field, std::string_view text);
    const std::string& textOf(std::uint32_t index) const { return texts_[index]; }

    bool daily_;
    bool paired_ = false;
    std::vector<Row> rows_;
    std::vector<std::string> texts_;
    // Looked up by a view, without making a string per row.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> indexOf_;
    struct Recent {
        std::string text;
        std::uint32_t index = 0;
    };
    std::array<Recent, fieldCount> recent_{};
};

}  // namespace zeltara::activity

/*
 * Stores table rows compactly: add turns each text into a number through fieldIndex and textIndex,
 * and point, reading, number and text turn the numbers back when a row is asked for. Numbers are
 * positions in one shared list that only grows, so a stored row stays valid as more are added.
 * pairedBloodPressure derives a second table from a filled one, so it has to run after the
 * systolic rows were added.
 */
#include "Zeltara/Health/HealthRows.hpp"

#include <cmath>
#include <map>

#include "Zeltara/Health/HealthValues.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::activity {

// Registers the empty text first so that it gets number 0, the value that the indices in Row and
// Recent start from; point also relies on 0 meaning "no time".
HealthRows::HealthRows(bool daily) : daily_(daily) { textIndex({}); }

std::uint32_t HealthRows::textIndex(std::string_view text) {
    if (const auto found = indexOf_.find(text); found != indexOf_.end()) return found->second;
    const auto index = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(text);
    indexOf_.emplace(texts_.back(), index);
    return index;
}

std::uint32_t HealthRows::fieldIndex(Field field, std::string_view text) {
    // Index 0 is the empty text, which every field starts from.
    Recent& recent = recent_[field];
    // A new Recent holds an empty text and number 0, which already agree, so a field that is empty
    // from the first row on never reaches the map.
    if (recent.text != text) {
        recent.index = textIndex(text);
        recent.text.assign(text);
    }
    return recent.index;
}

void HealthRows::add(const Added& added) {
    Row row;
    row.date = added.date;
    row.value = added.value;
    row.low = added.low;
    row.high = added.high;
    row.count = added.count;
    row.day = fieldIndex(dayField, added.day);
    row.time = fieldIndex(timeField, added.time);
    row.unit = fieldIndex(unitField, added.unit);
    row.series = fieldIndex(seriesField, added.series);
    row.source = fieldIndex(sourceField, added.source);
    row.context = fieldIndex(contextField, added.context);
    row.pointSource = fieldIndex(pointSourceField, added.pointSource);
    row.hasContext = added.hasContext;
    rows_.push_back(row);
}

ChartPoint HealthRows::point(std::size_t at) const {
    const Row& row = rows_[at];
    ChartPoint point;
    point.date = row.date;
    point.value = row.value;
    point.unit = textOf(row.unit);
    point.source = textOf(row.pointSource);
    // Number 0 is the empty text, so daily rows, which are added without a time, give a point
    // whose time stays unset.
    if (row.time != 0) point.time = textOf(row.time);
    // The flag keeps a context that is present but empty apart from no context, which the text
    // number alone could not do.
    if (row.hasContext) point.context = textOf(row.context);
    return point;
}

Reading HealthRows::reading(std::size_t at) const {
    const Row& row = rows_[at];
    Reading r;
    r.id = static_cast<std::int64_t>(at);
    r.date = row.date;
    r.iso = textOf(row.day);
    r.dateText = Fmt::date(r.iso);
    r.timeText = textOf(row.time);
    r.value = row.value;
    const std::string unit = textOf(row.unit);
    // A paired row reads like "120/80": the systolic value is formatted here, and the diastolic
    // one is appended below when it is not NaN.
    r.valueText = daily_ ? Fmt::number(displayRounded(row.value, unit)) : Fmt::measured(row.value, unit);
    if (!std::isnan(row.secondary)) {
        r.valueText.append("/").append(Fmt::number(row.secondary));
        r.secondary = row.secondary;
    }
    r.unit = unit;
    r.series = textOf(row.series);
    r.source = textOf(row.source);
    r.context = textOf(row.context);
    if (!std::isnan(row.low)) r.low = row.low;
    if (!std::isnan(row.high)) r.high = row.high;
    if (row.count >= 0) r.count = row.count;
    return r;
}

// Absent numbers are held as NaN or a negative count and leave here as nullopt, so callers never
// have to compare against NaN.
std::optional<double> HealthRows::number(std::size_t at, readings::Column column) const {
    const Row& row = rows_[at];
    const auto present = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
    switch (column) {
        case readings::Column::value: return row.value;
        case readings::Column::low: return present(row.low);
        case readings::Column::high: return present(row.high);
        case readings::Column::count:
            return row.count >= 0 ? std::optional<double>(static_cast<double>(row.count)) : std::nullopt;
        case readings::Column::date:
        case readings::Column::context:
        case readings::Column::source: return std::nullopt;
    }
    return std::nullopt;
}

std::string_view HealthRows::text(std::size_t at, readings::Column column) const {
    if (column == readings::Column::context) return textOf(rows_[at].context);
    if (column == readings::Column::source) return textOf(rows_[at].source);
    return {};
}

// Partners are matched on exactly equal dates; if several diastolic points share one instant, the
// last in the list wins.
std::shared_ptr<HealthRows> HealthRows::pairedBloodPressure(const ChartSeries& diastolic) const {
    std::map<zelt::Date, double> partner;
    for (const ChartPoint& point : diastolic.points) partner[point.date] = point.value;
    // Copies the whole table, then drops its rows: the text list must come along because the rows
    // copied below keep their old text numbers.
    auto out = std::make_shared<HealthRows>(*this);
    out->rows_.clear();
    out->paired_ = false;
    const std::uint32_t pressure = out->textIndex("Blood pressure");
    const std::string prefix = "Systolic \u00B7 ";
    for (const Row& row : rows_) {
        if (textOf(row.series) != "Systolic") continue;
        Row paired = row;
        paired.series = pressure;
        std::string source = textOf(row.source);
        // Turns "Systolic · Watch" back into "Watch", since the paired row stands for both
        // members; a source without the prefix is left as it is.
        for (std::size_t at; (at = source.find(prefix)) != std::string::npos;) source.erase(at, prefix.size());
        paired.source = out->textIndex(source);
        if (const auto found = partner.find(row.date); found != partner.end()) {
            paired.secondary = found->second;
            out->paired_ = true;
        } else {
            std::string context = textOf(row.context);
            if (!context.empty()) context.append(" \u00B7 ");
            context.append("no diastolic value");
            paired.context = out->textIndex(context);
        }
        out->rows_.push_back(paired);
    }
    return out;
}

}  // namespace zeltara::activity

/*
 * Supplies the texts shown beside a reading, its source label and its date with clock time, and
 * the titles of the chart colouring choices.
 */
#include "Zeltara/Measurements/MetricData.hpp"

#include <array>

#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara {
namespace {

// The order is that of ColorBy::Case, whose value is the index.
constexpr std::array<std::string_view, 2> colorByRaws = {"By source", "By meal time"};

// The last component of a path, as a file name ("Logs/2024/pressure.xlsx" → "pressure.xlsx").
std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // The loop above keeps one last slash, so a path of slashes alone ends here instead of giving
    // an empty name.
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::optional<MetricData::ColorBy> MetricData::ColorBy::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < colorByRaws.size(); ++i) {
        if (colorByRaws[i] == raw) return ColorBy(static_cast<Case>(i));
    }
    return std::nullopt;
}

const std::vector<MetricData::ColorBy>& MetricData::ColorBy::allCases() {
    static const std::vector<ColorBy> cases = {source, meal};
    return cases;
}

std::string_view MetricData::ColorBy::rawValue() const { return colorByRaws[value_]; }

std::string MetricData::sourceLabel(const std::optional<std::string>& source, std::string_view detail) {
    if (source == "apple_health_daily") return "Apple Health \u00B7 daily average";
    if (source == "manual_log") return "Manual log \u00B7 " + lastPathComponent(detail);
    return "Apple Health \u00B7 " + std::string(detail);
}

std::string MetricData::when(const std::optional<zelt::MeasurementRow>& row) {
    if (!row) return {};
    const std::string day = Fmt::date(row->date);
    const auto at = row->at;
    // Sixteen characters are the least that hold a time: "2024-03-05T08:30" has its "T" at index
    // 10 and "08:30" at 11 to 15. Shorter texts, or those without the "T", show the day alone.
    if (at && zelt::text::graphemeCount(*at) > 15 && zelt::text::graphemeSlice(*at, 10, 1) == "T") {
        return day + ", " + zelt::text::graphemeSlice(*at, 11, 5);
    }
    return day;
}

}  // namespace zeltara

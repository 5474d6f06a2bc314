#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ZeltCore/util/Calendar.hpp"

namespace zeltara {

// A dated event of the user's history marked on a chart's time axis.
struct ChartAnnotation {
    std::string id;  // "med-…" for medication events, "img-…" for imaging studies
    zelt::Date date;
    std::string label;
    std::string icon;
    std::optional<std::string> docID;
    std::optional<std::int64_t> page;
    std::optional<std::string> studyID;

    bool operator==(const ChartAnnotation&) const = default;
};

}  // namespace zeltara

template <>
struct std::hash<zeltara::ChartAnnotation> {
    std::size_t operator()(const zeltara::ChartAnnotation& annotation) const noexcept;
};

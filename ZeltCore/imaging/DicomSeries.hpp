#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// One DICOM series of an imaging study.
struct DicomSeries {
    std::optional<std::int64_t> number;     // Series Number
    std::string description;                // Series Description, "Series" when the files carry none
    std::optional<std::string> modality;    // the series' modality code
    std::int64_t imageCount = 0;            // DICOM files read for the series

    bool operator==(const DicomSeries&) const = default;

    nlohmann::json toJSON() const;
    // Nothing when a required member is missing, null or of the wrong kind.
    static std::optional<DicomSeries> fromJSON(const nlohmann::json& value);
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("number", &DicomSeries::number),
            jsonField("description", &DicomSeries::description),
            jsonField("modality", &DicomSeries::modality),
            jsonField("image_count", &DicomSeries::imageCount),
        };
    }
};

}  // namespace zelt

template <>
struct std::hash<zelt::DicomSeries> {
    std::size_t operator()(const zelt::DicomSeries& series) const noexcept;
};

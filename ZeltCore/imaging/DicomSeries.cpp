#include "ZeltCore/imaging/DicomSeries.hpp"

#include "ZeltCore/imaging/JSONFields.hpp"
#include "ZeltCore/imaging/RecordHash.hpp"

namespace zelt {

namespace fields = imaging::json_fields;

nlohmann::json DicomSeries::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    fields::write(object, "number", number);
    object["description"] = description;
    fields::write(object, "modality", modality);
    object["image_count"] = imageCount;
    return object;
}

std::optional<DicomSeries> DicomSeries::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    DicomSeries series;
    if (!fields::read(value, "number", series.number) || !fields::read(value, "description", series.description) ||
        !fields::read(value, "modality", series.modality) || !fields::read(value, "image_count", series.imageCount)) {
        return std::nullopt;
    }
    return series;
}

}  // namespace zelt

std::size_t std::hash<zelt::DicomSeries>::operator()(const zelt::DicomSeries& series) const noexcept {
    return zelt::imaging::hashAll(series.number, series.description, series.modality, series.imageCount);
}

/*
 * Converts a series record to and from JSON through the field list its struct declares, and hashes
 * the same four members that its defaulted equality compares.
 */
#include "ZeltCore/imaging/DicomSeries.hpp"

#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/imaging/RecordHash.hpp"

namespace zelt {

nlohmann::json DicomSeries::toJSON() const { return jsonRecord::encode(*this); }

std::optional<DicomSeries> DicomSeries::fromJSON(const nlohmann::json& value) { return jsonRecord::tryDecode<DicomSeries>(value); }

}  // namespace zelt

std::size_t std::hash<zelt::DicomSeries>::operator()(const zelt::DicomSeries& series) const noexcept {
    return zelt::imaging::hashAll(series.number, series.description, series.modality, series.imageCount);
}

/*
 * Converts a viewer to and from JSON through the field list its type declares, and hashes the same
 * three fields that its equality compares.
 */
#include "ZeltCore/imaging/WebViewer.hpp"

#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/imaging/RecordHash.hpp"

namespace zelt {

nlohmann::json WebViewer::toJSON() const { return jsonRecord::encode(*this); }

std::optional<WebViewer> WebViewer::fromJSON(const nlohmann::json& value) { return jsonRecord::tryDecode<WebViewer>(value); }

}  // namespace zelt

std::size_t std::hash<zelt::WebViewer>::operator()(const zelt::WebViewer& viewer) const noexcept {
    return zelt::imaging::hashAll(viewer.title, viewer.path, viewer.preview);
}

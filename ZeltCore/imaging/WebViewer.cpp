#include "ZeltCore/imaging/WebViewer.hpp"

#include "ZeltCore/imaging/JSONFields.hpp"
#include "ZeltCore/imaging/RecordHash.hpp"

namespace zelt {

namespace fields = imaging::json_fields;

nlohmann::json WebViewer::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    object["title"] = title;
    object["path"] = path;
    fields::write(object, "preview", preview);
    return object;
}

std::optional<WebViewer> WebViewer::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    WebViewer viewer;
    if (!fields::read(value, "title", viewer.title) || !fields::read(value, "path", viewer.path) ||
        !fields::read(value, "preview", viewer.preview)) {
        return std::nullopt;
    }
    return viewer;
}

}  // namespace zelt

std::size_t std::hash<zelt::WebViewer>::operator()(const zelt::WebViewer& viewer) const noexcept {
    return zelt::imaging::hashAll(viewer.title, viewer.path, viewer.preview);
}

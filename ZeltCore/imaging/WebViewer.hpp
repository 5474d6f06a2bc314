#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// One HTML viewer that came with an imaging study.
struct WebViewer {
    std::string title;                   // the page's title, else the file name without extension
    std::string path;                    // relative to the Medical folder
    std::optional<std::string> preview;  // relative path of the preview picture beside it

    bool operator==(const WebViewer&) const = default;

    const std::string& id() const { return path; }

    nlohmann::json toJSON() const;
    static std::optional<WebViewer> fromJSON(const nlohmann::json& value);
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("title", &WebViewer::title),
            jsonField("path", &WebViewer::path),
            jsonField("preview", &WebViewer::preview),
        };
    }
};

}  // namespace zelt

template <>
struct std::hash<zelt::WebViewer> {
    std::size_t operator()(const zelt::WebViewer& viewer) const noexcept;
};

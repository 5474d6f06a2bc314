#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// One folder of exported pictures in an imaging study.
struct ImageStack {
    std::string name;                // "Images" for the study folder itself, else the folder's last component
    std::string folder;              // relative to the Medical folder
    std::vector<std::string> files;  // relative to the Medical folder, in order

    bool operator==(const ImageStack&) const = default;

    // The folder text immediately followed by the name.
    std::string id() const { return folder + name; }

    // At least two files, every one named like a numbered slice.
    bool isSliceSeries() const;
    // The name without a "--" suffix or a trailing "_-" hexadecimal run.
    std::string displayName() const;
    // A reader-friendly title for one picture, from its file name.
    static std::string imageTitle(std::string_view path);

    nlohmann::json toJSON() const;
    static std::optional<ImageStack> fromJSON(const nlohmann::json& value);
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("name", &ImageStack::name),
            jsonField("folder", &ImageStack::folder),
            jsonField("files", &ImageStack::files),
        };
    }
};

}  // namespace zelt

template <>
struct std::hash<zelt::ImageStack> {
    std::size_t operator()(const zelt::ImageStack& stack) const noexcept;
};

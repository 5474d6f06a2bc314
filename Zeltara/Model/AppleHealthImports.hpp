#pragma once

#include "Zeltara/Model/HealthImports.hpp"

namespace zeltara {

// The model's health exports through the core's Apple Health importer. Holds nothing: every
// call makes an importer on the library it is given, so any thread may call it.
class AppleHealthImports final : public HealthImports {
public:
    std::vector<std::filesystem::path> findExports(zelt::Library& library) override;
    std::vector<std::filesystem::path> pendingExports(zelt::Library& library) override;
    std::string run(zelt::Library& library, const std::filesystem::path& archive, bool full,
                    const zelt::Progress& progress, std::stop_token stop) override;
};

}  // namespace zeltara

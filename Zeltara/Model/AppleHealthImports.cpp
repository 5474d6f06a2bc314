#include "Zeltara/Model/AppleHealthImports.hpp"

#include "ZeltCore/health/AppleHealthImporter.hpp"

namespace zeltara {

std::vector<std::filesystem::path> AppleHealthImports::findExports(zelt::Library& library) {
    return zelt::AppleHealthImporter(library).findExports();
}

std::vector<std::filesystem::path> AppleHealthImports::pendingExports(zelt::Library& library) {
    return zelt::AppleHealthImporter(library).pendingExports();
}

std::string AppleHealthImports::run(zelt::Library& library, const std::filesystem::path& archive, bool full,
                                    const zelt::Progress& progress, std::stop_token stop) {
    return zelt::AppleHealthImporter(library).run(archive, full, progress, std::move(stop)).description();
}

}  // namespace zeltara

/*
 * Passes the search for Apple Health exports and their import on to the core's importer, and turns
 * an import's result into text with the app's own formatting of counts and dates.
 */
#include "Zeltara/Model/AppleHealthImports.hpp"

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/DataSnapshot.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara {

std::vector<std::filesystem::path> AppleHealthImports::findExports(zelt::Library& library) {
    return zelt::AppleHealthImporter(library).findExports();
}

std::vector<std::filesystem::path> AppleHealthImports::pendingExports(zelt::Library& library) {
    return zelt::AppleHealthImporter(library).pendingExports();
}

// Nothing is caught here, so whatever the importer throws reaches the caller in place of a text.
// `full` and `progress` go through unchanged.
std::string AppleHealthImports::run(zelt::Library& library, const std::filesystem::path& archive, bool full,
                                    const zelt::Progress& progress, std::stop_token stop) {
    // Shown as every screen shows counts and the export's date.
    return zelt::AppleHealthImporter(library)
        .run(archive, full, progress, std::move(stop))
        .description({[](std::int64_t count) { return Fmt::grouped(zelt::numbers::integer(count)); },
                      [](const std::string& date) { return DataSnapshot::throughText(date); }});
}

}  // namespace zeltara

/*
 * Resolves links through canonical's error-code overload, so any failure, not only a missing file,
 * yields the path unchanged.
 */
#include "ZeltCore/store/SQLiteName.hpp"

#include <system_error>

namespace zelt {

std::filesystem::path asSQLiteNamesIt(const std::filesystem::path& database) {
    std::error_code unresolved;
    const std::filesystem::path resolved = std::filesystem::canonical(database, unresolved);
    return unresolved ? database : resolved;
}

}  // namespace zelt

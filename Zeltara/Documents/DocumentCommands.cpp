/*
 * Joins a row's stored path to the open library's root, without checking that the file exists.
 */
#include "Zeltara/Documents/DocumentCommands.hpp"

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara::documents {

std::optional<std::filesystem::path> documentFile(const AppModel& model, const DocRow& row) {
    const AppModel::LibraryRef library = model.library();
    if (!library) return std::nullopt;
    return library->paths().root() / row.path;
}

}  // namespace zeltara::documents

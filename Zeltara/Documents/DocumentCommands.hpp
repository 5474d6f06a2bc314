#pragma once

// Where the document widgets find a document's file, and what they ask of the desktop. Main
// thread only. (Changes of the library go through AppModel::changeLibrary.)

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

namespace zelt {
class Library;
}

namespace zeltara {
class AppModel;
}

namespace zeltara::documents {

// The document's file in the Medical folder; none while no library is open.
std::optional<std::filesystem::path> documentFile(const AppModel& model, const DocRow& row);

}  // namespace zeltara::documents

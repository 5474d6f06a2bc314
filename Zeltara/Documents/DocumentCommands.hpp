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

// The file in the application the desktop opens its type with.
void openInDefaultApp(const std::filesystem::path& file);
// Shows the files selected in one file-manager window; without a file manager that answers,
// opens the folder of the first one.
void revealInFileManager(const std::vector<std::filesystem::path>& files);

}  // namespace zeltara::documents

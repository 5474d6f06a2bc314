#pragma once

// What the document widgets do to the open library and the desktop. Main thread only.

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

// Runs one change on the open writing library: a thrown error becomes the model's alert, and
// the model reloads either way. Without an open library nothing happens at all.
void changeLibrary(AppModel& model, const std::function<void(zelt::Library&)>& change);

// The document's file in the Medical folder; none while no library is open.
std::optional<std::filesystem::path> documentFile(const AppModel& model, const DocRow& row);

// The file in the application the desktop opens its type with.
void openInDefaultApp(const std::filesystem::path& file);
// Shows the files selected in one file-manager window; without a file manager that answers,
// opens the folder of the first one.
void revealInFileManager(const std::vector<std::filesystem::path>& files);

}  // namespace zeltara::documents

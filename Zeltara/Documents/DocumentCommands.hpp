#pragma once

// What the document widgets do to the open library. Main thread only.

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

}  // namespace zeltara::documents

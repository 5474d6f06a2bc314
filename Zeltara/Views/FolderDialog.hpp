#pragma once

// The one dialog that asks the user for a folder: folders only, one at a time, with a message
// and the accept button's title. Main thread only; runs modally.

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace zeltara {

// The chosen folder, or none when the user cancels.
std::optional<std::filesystem::path> chooseFolder(QWidget& parent, const QString& message, const QString& accept);

}  // namespace zeltara

#pragma once

// Answering a save panel the way the user does: the panel runs a loop of its own once the
// button that opens it is clicked, so the answer is given from inside that loop.

#include <filesystem>

class QAbstractButton;

namespace zelt::test {

// Clicks `button` and, in the save panel it opens, chooses `path` and accepts. Returns whether a
// panel was shown.
bool clickAndChooseInTheSavePanel(QAbstractButton& button, const std::filesystem::path& path);

}  // namespace zelt::test

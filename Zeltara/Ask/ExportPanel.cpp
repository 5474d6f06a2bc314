/*
 * Fills in the title, proposed name, file filter and `medical` folder for the shared save dialog
 * and returns its answer unchanged. The active window goes with them, and is null when no window
 * of the application has the focus.
 */
#include "Zeltara/Ask/ExportPanel.hpp"

#include <QApplication>

#include "Zeltara/Views/SaveDialog.hpp"

namespace zeltara {

std::optional<std::filesystem::path> chooseExportFile(const std::string& proposedName,
                                                      const std::optional<std::filesystem::path>& medical) {
    return askWhereToSave(QApplication::activeWindow(), {.title = QStringLiteral("Export as Markdown"),
                                                         .proposedName = QString::fromStdString(proposedName),
                                                         .filter = QStringLiteral("Markdown or text (*.md *.txt)"),
                                                         .medical = medical});
}

}  // namespace zeltara

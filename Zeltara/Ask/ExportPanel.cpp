#include "Zeltara/Ask/ExportPanel.hpp"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace zeltara {

std::optional<std::filesystem::path> chooseExportFile(const std::string& proposedName) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString start = QDir(desktop.isEmpty() ? QDir::homePath() : desktop).filePath(QString::fromStdString(proposedName));
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Export as Markdown"),
                                                        start, QStringLiteral("Markdown or text (*.md *.txt)"));
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

}  // namespace zeltara

/*
 * Runs a modal dialog limited to directories and turns its answer into an optional path.
 */
#include "Zeltara/Views/FolderDialog.hpp"
#include "Zeltara/Views/FileDialogMessage.hpp"

#include <QFileDialog>

namespace zeltara {

std::optional<std::filesystem::path> chooseFolder(QWidget& parent, const QString& message, const QString& accept) {
    QFileDialog dialog(&parent);
    setDialogMessage(dialog, QStringLiteral("Choose a Folder"), message);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, accept);
    // Accepting with nothing selected counts as cancelling, so first() below always has an element
    // to return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

}  // namespace zeltara

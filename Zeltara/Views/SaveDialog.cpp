/*
 * Sets up a file dialog for saving, runs it modally and turns its outcome into an optional path.
 * The setup is a step of its own, so it can be applied to a dialog that is never run.
 */
#include "Zeltara/Views/SaveDialog.hpp"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "Zeltara/Shared/ExportFolder.hpp"
#include "Zeltara/Views/FileDialogMessage.hpp"

namespace zeltara {

namespace fs = std::filesystem;

void prepareSaveDialog(QFileDialog& dialog, const SaveDialogRequest& request) {
    // The desktop's own dialog has no room for a message: the toolkit's, on every desktop.
    if (request.message.isEmpty()) {
        // Qt expects this option before the dialog's other properties are changed, so it comes
        // first.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowTitle(request.title);
    } else {
        setDialogMessage(dialog, request.title, request.message);
    }
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.filter.isEmpty()) dialog.setNameFilter(request.filter);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    const fs::path desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    const fs::path home = QDir::homePath().toStdString();
    // The folder is set before the name, so that a bare file name is proposed inside it. It is
    // only a starting point: the user can move elsewhere.
    dialog.setDirectory(QString::fromStdString(exportFolder(desktop, home, request.medical).string()));
    dialog.selectFile(request.proposedName);
}

std::optional<fs::path> askWhereToSave(QWidget* parent, const SaveDialogRequest& request) {
    QFileDialog dialog(parent);
    prepareSaveDialog(dialog, request);
    // Cancelling and accepting without a file both come back as none.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace zeltara

/*
 * Builds the four callbacks through which the backup window reaches the desktop: three file
 * dialogs and the file manager. The two that pick something to restore turn a cancelled dialog
 * into none themselves, while saving and revealing are passed on to shared helpers.
 */
#include "Zeltara/Backup/BackupPanels.hpp"

#include <QFileDialog>
#include <QPointer>

#include "ZeltCore/backup/Backup.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/FileDialogMessage.hpp"
#include "Zeltara/Views/SaveDialog.hpp"

namespace zeltara::backup {

namespace {

// The extension brings its own dot, so the pattern reads "*.zeltbackup"; the default suffix
// further down drops that first character and becomes "zeltbackup".
QString filter() { return QStringLiteral("Zelt backups (*%1)").arg(QString::fromUtf8(zelt::Backup::fileExtension)); }

// Qt's file dialog answers a cancel with an empty string, which becomes none here.
std::optional<std::filesystem::path> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

}  // namespace

BackupPanels systemPanels(QWidget& window, std::function<std::optional<std::filesystem::path>()> medical) {
    // Guarded, because the callbacks can outlive the window: the pointer turns null once the
    // window is destroyed.
    QPointer<QWidget> parent(&window);
    BackupPanels panels;
    panels.saveLocation = [parent, medical = std::move(medical)](const std::string& proposed) {
        // `medical` is asked at each call, so a library opened after these panels were made still
        // counts.
        return askWhereToSave(parent, {.title = QStringLiteral("Save Backup"),
                                       .message = QStringLiteral("Save the backup on an external drive or somewhere "
                                                                 "outside the Medical folder."),
                                       .proposedName = QString::fromStdString(proposed),
                                       .filter = filter(),
                                       .defaultSuffix = QString::fromUtf8(zelt::Backup::fileExtension).mid(1),
                                       .medical = medical ? medical() : std::nullopt});
    };
    panels.chooseBackup = [parent] {
        return chosen(QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a Zelt backup (.zeltbackup)"),
                                                   QString(), filter()));
    };
    panels.chooseFolder = [parent]() -> std::optional<std::filesystem::path> {
        QFileDialog dialog(parent);
        setDialogMessage(dialog, QStringLiteral("Restore into a New Folder"),
                         QStringLiteral("Choose an empty folder to restore the Medical folder into."));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // An accepted dialog with no selection is treated like a cancel, so front() below has an
        // element to return.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return chosen(dialog.selectedFiles().front());
    };
    panels.reveal = [](const std::filesystem::path& file, std::function<void()> notShown) {
        workspace::reveal(file, std::move(notShown));
    };
    return panels;
}

}  // namespace zeltara::backup

#include "Zeltara/Backup/BackupPanels.hpp"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include "ZeltCore/backup/Backup.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/FileDialogMessage.hpp"

namespace zeltara::backup {

namespace {

QString filter() { return QStringLiteral("Zelt backups (*%1)").arg(QString::fromUtf8(zelt::Backup::fileExtension)); }

std::optional<std::filesystem::path> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

QString desktop() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    return folders.isEmpty() ? QString() : folders.front();
}

}  // namespace

BackupPanels systemPanels(QWidget& window) {
    QPointer<QWidget> parent(&window);
    BackupPanels panels;
    panels.saveLocation = [parent](const std::string& proposed) {
        QFileDialog dialog(parent);
        setDialogMessage(dialog, QStringLiteral("Save Backup"),
                         QStringLiteral("Save the backup on an external drive or somewhere outside the Medical folder."));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter());
        dialog.setDefaultSuffix(QString::fromUtf8(zelt::Backup::fileExtension).mid(1));
        if (const QString folder = desktop(); !folder.isEmpty()) dialog.setDirectory(folder);
        dialog.selectFile(QString::fromStdString(proposed));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::optional<std::filesystem::path>();
        return chosen(dialog.selectedFiles().front());
    };
    panels.chooseBackup = [parent] {
        return chosen(QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a Zelt backup (.zeltbackup)"),
                                                   QString(), filter()));
    };
    panels.chooseFolder = [parent] {
        QFileDialog dialog(parent);
        setDialogMessage(dialog, QStringLiteral("Restore into a Folder"),
                         QStringLiteral("Choose an empty folder to restore the Medical folder into."));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::optional<std::filesystem::path>();
        return chosen(dialog.selectedFiles().front());
    };
    panels.reveal = [](const std::filesystem::path& file) { workspace::reveal(file); };
    return panels;
}

}  // namespace zeltara::backup

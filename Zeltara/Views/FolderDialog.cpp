#include "Zeltara/Views/FolderDialog.hpp"

#include <QFileDialog>

namespace zeltara {

std::optional<std::filesystem::path> chooseFolder(QWidget& parent, const QString& message, const QString& accept) {
    QFileDialog dialog(&parent, message);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, accept);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

}  // namespace zeltara

#include "Zeltara/Views/SaveDialog.hpp"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

#include <vector>

#include "Zeltara/Shared/ExportFolder.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

namespace fs = std::filesystem;

void showDialogMessage(QFileDialog& dialog, const QString& message) {
    QLabel* label = styledLabel(message, {.text = TextStyle::body, .wrap = true}, &dialog);
    label->setObjectName(QStringLiteral("dialogMessage"));
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) {
        if (dialog.layout()) dialog.layout()->addWidget(label);
        return;
    }
    // Every row of the dialog moves one down, so the message heads it.
    struct Placed {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    std::vector<Placed> placed;
    while (grid->count() > 0) {
        Placed at{};
        grid->getItemPosition(grid->count() - 1, &at.row, &at.column, &at.rows, &at.columns);
        at.item = grid->takeAt(grid->count() - 1);
        placed.push_back(at);
    }
    const int columns = grid->columnCount();
    for (const Placed& at : placed) grid->addItem(at.item, at.row + 1, at.column, at.rows, at.columns);
    grid->addWidget(label, 0, 0, 1, columns);
}

void prepareSaveDialog(QFileDialog& dialog, const SaveDialogRequest& request) {
    // The desktop's own dialog has no room for a message: the toolkit's, on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.filter.isEmpty()) dialog.setNameFilter(request.filter);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    const fs::path desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    const fs::path home = QDir::homePath().toStdString();
    dialog.setDirectory(QString::fromStdString(exportFolder(desktop, home, request.medical).string()));
    dialog.selectFile(request.proposedName);
    if (!request.message.isEmpty()) showDialogMessage(dialog, request.message);
}

std::optional<fs::path> askWhereToSave(QWidget* parent, const SaveDialogRequest& request) {
    QFileDialog dialog(parent);
    prepareSaveDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace zeltara

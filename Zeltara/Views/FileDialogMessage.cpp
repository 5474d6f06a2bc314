#include "Zeltara/Views/FileDialogMessage.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <tuple>
#include <vector>

namespace zeltara {

void setDialogMessage(QFileDialog& dialog, const QString& title, const QString& message) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(title);
    auto* label = new QLabel(message, &dialog);
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) {
        // Not the layout expected: the message stays readable as a tooltip of the dialog.
        dialog.setToolTip(message);
        delete label;
        return;
    }
    // A grid takes no row in front of its first: its items move one row down.
    const int columns = std::max(1, grid->columnCount());
    std::vector<std::tuple<QLayoutItem*, int, int, int, int>> items;
    while (grid->count() > 0) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        items.emplace_back(grid->takeAt(0), row, column, rowSpan, columnSpan);
    }
    const int rows = grid->rowCount();
    std::vector<int> stretches;
    for (int row = 0; row < rows; ++row) stretches.push_back(grid->rowStretch(row));
    for (int row = rows; row > 0; --row) grid->setRowStretch(row, stretches[std::size_t(row - 1)]);
    grid->setRowStretch(0, 0);
    grid->addWidget(label, 0, 0, 1, columns);
    for (const auto& [item, row, column, rowSpan, columnSpan] : items) grid->addItem(item, row + 1, column, rowSpan, columnSpan);
}

}  // namespace zeltara

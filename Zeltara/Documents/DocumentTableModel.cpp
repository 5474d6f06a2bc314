/*
 * Serves two parallel vectors, the rows and their prepared cells, to a table of two columns.
 * setRows replaces both within one reset, and data reads both at the same index, so they must have
 * the same length. The rows are never reordered here: sort only emits a request, and whoever
 * answers it passes the newly ordered rows to setRows.
 */
#include "Zeltara/Documents/DocumentTableModel.hpp"

#include "Zeltara/Views/Look.hpp"

namespace zeltara::documents {

void DocumentTableModel::setRows(std::vector<DocRow> rows, std::vector<TitleCell> cells) {
    // A reset costs the view its selection and current row, so equal content must not cause one.
    if (rows == rows_ && cells == cells_) return;
    beginResetModel();
    rows_ = std::move(rows);
    cells_ = std::move(cells);
    endResetModel();
}

int DocumentTableModel::rowOf(const std::string& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

int DocumentTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DocumentTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant DocumentTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const TitleCell& cell = cells_[row];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(index.column() == dateColumn ? cell.date : rows_[row].title);
        case Qt::ForegroundRole:
            if (index.column() == dateColumn && cell.dateFromFilename) return look::color(SystemColor::secondaryText);
            return {};
        case Qt::AccessibleTextRole:
            return QString::fromStdString(index.column() == dateColumn ? cell.date : cell.accessibilityLabel);
        case cellRole:
            // The pointer leads into `cells_` and dies with the next setRows that changes
            // anything, so it must not be kept.
            return QVariant::fromValue(static_cast<const void*>(&cell));
        case idRole:
            return QString::fromStdString(rows_[row].id);
        default:
            return {};
    }
}

QVariant DocumentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == dateColumn ? QStringLiteral("Date") : QStringLiteral("Title");
}

void DocumentTableModel::sort(int column, Qt::SortOrder order) {
    emit sortRequested({column == dateColumn ? SortColumn::date : SortColumn::title, order == Qt::AscendingOrder});
}

}  // namespace zeltara::documents

#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "Zeltara/Documents/DocumentRows.hpp"
#include "Zeltara/Documents/DocumentTexts.hpp"

namespace zeltara::documents {

// The rows of the Documents table: a Date and a Title column over the filtered, sorted rows.
// Sorting is asked of the screen (`sortRequested`), which owns the order. Main thread only.
class DocumentTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { dateColumn = 0, titleColumn = 1 };
    static constexpr int cellRole = Qt::UserRole + 1;  // a `const TitleCell*`
    static constexpr int idRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<DocRow> rows, std::vector<TitleCell> cells);
    const std::vector<DocRow>& rows() const { return rows_; }
    const TitleCell& cell(int row) const { return cells_.at(static_cast<std::size_t>(row)); }
    // The row showing a document, or -1.
    int rowOf(const std::string& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    void sortRequested(SortKey key);

private:
    std::vector<DocRow> rows_;
    std::vector<TitleCell> cells_;
};

}  // namespace zeltara::documents

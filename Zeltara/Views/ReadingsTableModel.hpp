#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "Zeltara/Views/ReadingsCsv.hpp"

namespace zeltara {

// The rows of the readings table, in its sort order, with the columns of its layout.
class ReadingsTableModel final : public QAbstractTableModel {
public:
    enum Role { readingIndexRole = Qt::UserRole + 1, flagRole, colorRole, linksRole, timeRole };

    explicit ReadingsTableModel(QObject* parent = nullptr);

    void setRows(std::vector<Reading> rows, readings::Layout layout, QString valueTitle);
    void setSortOrder(std::vector<readings::SortKey> order);
    const std::vector<Reading>& shown() const { return shown_; }
    readings::Layout layout() const { return layout_; }
    readings::Column columnKey(int column) const;
    // The position in the shown rows of the row with `id`; -1 when there is none.
    int rowOf(std::int64_t id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    struct ColumnInfo {
        QString title;
        readings::Column key;
        int minimum, ideal, maximum;  // maximum 0: no limit
    };
    const std::vector<ColumnInfo>& columns() const { return columns_; }

private:
    std::vector<Reading> rows_;
    std::vector<Reading> shown_;
    std::vector<readings::SortKey> order_{{readings::Column::date, false}};
    readings::Layout layout_ = readings::Layout::readings;
    std::vector<ColumnInfo> columns_;
};

}  // namespace zeltara

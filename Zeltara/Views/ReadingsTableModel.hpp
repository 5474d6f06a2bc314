#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "Zeltara/Views/ReadingsCsv.hpp"

namespace zeltara {

class ReadingRows;

// The rows of the readings table, in its sort order, with the columns of its layout. It keeps
// the caller's rows as they are and sorts positions into them; a cell's text is made when the
// view asks for it, which it does for the rows in sight only. Main thread only.
class ReadingsTableModel final : public QAbstractTableModel {
public:
    enum Role { readingIndexRole = Qt::UserRole + 1, flagRole, colorRole, linksRole, timeRole };

    explicit ReadingsTableModel(QObject* parent = nullptr);

    void setRows(std::shared_ptr<const ReadingRows> rows, readings::Layout layout, QString valueTitle);
    void setRows(std::vector<Reading> rows, readings::Layout layout, QString valueTitle);
    void setSortOrder(std::vector<readings::SortKey> order);
    // The positions in the rows, in the order shown.
    const std::vector<std::uint32_t>& order() const { return shown_; }
    const ReadingRows& rows() const { return *rows_; }
    // The shown row `row` with its texts.
    Reading reading(int row) const;
    std::int64_t idAt(int row) const;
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
    // The row last formatted: the view asks for several roles of each cell in turn.
    const Reading& cached(int row) const;

    std::shared_ptr<const ReadingRows> rows_;
    std::vector<std::uint32_t> shown_;
    mutable int cachedRow_ = -1;
    mutable Reading cached_;
    std::vector<readings::SortKey> order_{{readings::Column::date, false}};
    readings::Layout layout_ = readings::Layout::readings;
    std::vector<ColumnInfo> columns_;
};

}  // namespace zeltara

/*
 * Feeds a Qt table view from a shared row store through a list of sorted positions. A view row is
 * an index into shown_, and the number found there is the position in rows_, so a record is
 * reached in two steps. setRows replaces the store, the columns and the order, while setSortOrder
 * recomputes the order alone; both work inside a model reset and drop the one-row cache. data()
 * takes the record from that cache and the meaning of a cell from its column's key, so the same
 * key may stand at different places in different layouts.
 */
#include "Zeltara/Views/ReadingsTableModel.hpp"

#include <QColor>
#include <QTextDocument>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ReadingList.hpp"

namespace zeltara {
namespace {

using readings::Column;

// An absent value becomes a dash, so that it can't be taken for a measured zero.
QString optionalNumber(const std::optional<double>& v) {
    return v ? qt(Fmt::number(zelt::numbers::roundHalfAway(*v, 1))) : QStringLiteral("\u2014");
}

}  // namespace

// Starts on an empty list, not a null pointer, because rows() and the sorting dereference rows_
// unchecked. There are no columns until the first setRows.
ReadingsTableModel::ReadingsTableModel(QObject* parent)
    : QAbstractTableModel(parent), rows_(std::make_shared<ReadingList>(std::vector<Reading>{})) {}

void ReadingsTableModel::setRows(std::vector<Reading> rows, readings::Layout layout, QString valueTitle) {
    setRows(std::make_shared<ReadingList>(std::move(rows)), layout, std::move(valueTitle));
}

void ReadingsTableModel::setRows(std::shared_ptr<const ReadingRows> rows, readings::Layout layout, QString valueTitle) {
    beginResetModel();
    // A null store is replaced by an empty one, which keeps rows_ non-null for the lifetime of the
    // model.
    rows_ = rows ? std::move(rows) : std::make_shared<ReadingList>(std::vector<Reading>{});
    // The cache is keyed by view row alone. Kept across a change of rows, it would go on showing
    // the old record in that row.
    cachedRow_ = -1;
    layout_ = layout;
    // The three numbers are the minimum, ideal and maximum width: Date below takes at least 142,
    // ideally 150 and at most 180, while Context, ending in 0, may grow without limit.
    switch (layout) {
        case readings::Layout::readings:
            columns_ = {{QStringLiteral("Date"), Column::date, 142, 150, 180},
                        {valueTitle, Column::value, 84, 104, 190},
                        {QStringLiteral("Context"), Column::context, 60, 178, 0},
                        {QStringLiteral("Source"), Column::source, 120, 180, 0}};
            break;
        case readings::Layout::daily:
            columns_ = {{QStringLiteral("Day"), Column::date, 100, 130, 160},
                        {valueTitle, Column::value, 100, 150, 0},
                        {QStringLiteral("Lowest"), Column::low, 60, 90, 0},
                        {QStringLiteral("Highest"), Column::high, 60, 90, 0},
                        {QStringLiteral("Samples"), Column::count, 60, 90, 0},
                        {QStringLiteral("Source"), Column::source, 120, 220, 0}};
            break;
        case readings::Layout::totals:
            columns_ = {{QStringLiteral("Day"), Column::date, 100, 140, 180},
                        {valueTitle, Column::value, 100, 170, 0},
                        {QStringLiteral("Samples"), Column::count, 60, 100, 0},
                        {QStringLiteral("Source"), Column::source, 120, 240, 0}};
            break;
    }
    // Sorts by the order set earlier, so new rows keep the chosen sort. It has to follow the
    // assignment of rows_, since the positions refer to the new store.
    shown_ = readings::sortedOrder(*rows_, order_);
    endResetModel();
}

// The reset makes attached views drop their selection and persistent indexes. A caller that wants
// the same row again can take idAt() before and look it up with rowOf() after.
void ReadingsTableModel::setSortOrder(std::vector<readings::SortKey> order) {
    beginResetModel();
    order_ = std::move(order);
    shown_ = readings::sortedOrder(*rows_, order_);
    cachedRow_ = -1;
    endResetModel();
}

// The reference points into the single cache slot, so a call for another row overwrites what it
// refers to. `row` must be within the shown rows; data() checks that before it calls.
const Reading& ReadingsTableModel::cached(int row) const {
    if (row != cachedRow_) {
        cached_ = rows_->reading(shown_[std::size_t(row)]);
        cachedRow_ = row;
    }
    return cached_;
}

// Returns a copy, which outlasts the next change of the cached row.
Reading ReadingsTableModel::reading(int row) const { return cached(row); }

std::int64_t ReadingsTableModel::idAt(int row) const { return rows_->id(shown_[std::size_t(row)]); }

readings::Column ReadingsTableModel::columnKey(int column) const { return columns_.at(std::size_t(column)).key; }

// Walks the shown order from the top, so the cost grows with the number of rows, and of several
// rows with the same id the first one shown is found.
int ReadingsTableModel::rowOf(std::int64_t id) const {
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (rows_->id(shown_[i]) == id) return static_cast<int>(i);
    }
    return -1;
}

int ReadingsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ReadingsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ReadingsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= shown_.size()) return {};
    const Reading& r = cached(index.row());
    const Column key = columnKey(index.column());
    const bool secondary = key == Column::context || key == Column::low || key == Column::high ||
                           key == Column::count || (key == Column::source && (r.links.empty()));
    switch (role) {
        case Qt::DisplayRole:
            switch (key) {
                case Column::date: return qt(r.dateText);
                case Column::value: return qt(r.valueText + " " + r.unit);
                case Column::context: return qt(readings::contextText(r));
                // Only the first link is named in the cell; linksRole tells how many there are.
                case Column::source: return r.links.empty() ? qt(r.source) : qt(readings::linkLabel(r.links.front()));
                case Column::low: return optionalNumber(r.low);
                case Column::high: return optionalNumber(r.high);
                case Column::count:
                    return r.count ? qt(Fmt::grouped(zelt::numbers::integer(*r.count))) : QStringLiteral("\u2014");
            }
            return {};
        case Qt::ToolTipRole:
            if (key == Column::context) {
                // Document text: tooltips render anything that looks like markup, so it is escaped.
                const std::string tip = readings::contextTooltip(r);
                if (tip.empty()) return {};
                return Qt::convertFromPlainText(qt(tip), Qt::WhiteSpaceNormal);
            }
            if (key == Column::source && !r.links.empty()) return QStringLiteral("Open this page of the document");
            return {};
        case Qt::ForegroundRole:
            if (key == Column::source && !r.links.empty()) return look::color(SystemColor::accent);
            return secondary ? look::color(SystemColor::secondaryText) : look::color(SystemColor::text);
        // The view row, as reading() and idAt() take it, not the position in rows_.
        case readingIndexRole: return index.row();
        // Flag, source colour and time exist in the readings layout alone; the daily and totals
        // layouts get an empty variant for these roles.
        case flagRole: return key == Column::value && r.flag && layout_ == readings::Layout::readings ? qt(*r.flag) : QVariant();
        case colorRole: return key == Column::source && layout_ == readings::Layout::readings ? look::color(readings::sourceColor(r)) : QVariant();
        case timeRole:
            return key == Column::date && layout_ == readings::Layout::readings && !r.timeText.empty() ? qt(r.timeText)
                                                                                                     : QVariant();
        case linksRole: return key == Column::source ? static_cast<int>(r.links.size()) : 0;
        default: return {};
    }
}

QVariant ReadingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || std::size_t(section) >= columns_.size())
        return {};
    return columns_[std::size_t(section)].title;
}

}  // namespace zeltara

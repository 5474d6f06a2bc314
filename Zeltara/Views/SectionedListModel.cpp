/*
 * Presents sections of rows to a Qt view as one flat list of headers and rows. SectionedLayout
 * turns the sections, the stored folds and the painter's heights into entries, and the model
 * answers the view from those entries and the painter's texts. New sections and changed folds
 * replace the whole layout through build(). When the shown items change, that happens between the
 * begin and end calls Qt needs to keep its indexes right. An entry's number is also its item row,
 * so a fold renumbers the entries below it.
 */
#include "Zeltara/Views/SectionedListModel.hpp"

#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara {

SectionedListModel::SectionedListModel(const SectionedListPainter& painter, QObject* parent)
    : QAbstractListModel(parent), painter_(painter) {}

SectionedLayout SectionedListModel::build(std::vector<ListSection> sections) const {
    // Heights are asked for by section and row number, so the painter must already know the rows
    // of the sections handed in here.
    return SectionedLayout(std::move(sections), folded_, painter_.headerHeight(),
                           [this](std::size_t section, std::size_t row) { return painter_.rowHeight(section, row); });
}

void SectionedListModel::setSections(std::vector<ListSection> sections) {
    beginResetModel();
    // The focused control is stored by entry number, which means nothing in the new layout.
    focusedControl_.reset();
    layout_ = build(std::move(sections));
    endResetModel();
}

bool SectionedListModel::setFolded(const std::string& key, bool folded) {
    if (folded_.contains(key) == folded) return false;
    const auto section = layout_.sectionOfKey(key);
    // Taken before layout_ is replaced, to compare what is shown now with what will be.
    const bool wasShut = section && layout_.shownFolded(*section);
    if (folded) folded_.insert(key);
    else folded_.erase(key);
    if (!section || !layout_.headerEntry(*section)) {
        // No section of that key is shown: only the stored state changes.
        layout_ = build(layout_.sections());
        return true;
    }
    const int header = int(*layout_.headerEntry(*section));
    // A section that is not foldable stays open, whatever is stored for its key.
    const bool isShut = layout_.sections()[*section].foldable && folded;
    if (wasShut == isShut) {
        // Kept open by its screen: nothing shown changes.
        layout_ = build(layout_.sections());
        return true;
    }
    const int first = header + 1;
    // Qt counts both ends in: a header at entry 4 with three rows gives first = 5 and last = 7.
    const int last = first + int(layout_.sections()[*section].rowIds.size()) - 1;
    if (isShut) beginRemoveRows({}, first, last);
    else beginInsertRows({}, first, last);
    // Must stand between begin and end: rowCount() reads layout_, so the count changes here.
    layout_ = build(layout_.sections());
    if (isShut) endRemoveRows();
    else endInsertRows();
    // The header lies above the rows that came or went, so its index still holds.
    emit dataChanged(index(header), index(header));  // its chevron turns
    return true;
}

void SectionedListModel::setFocusedControl(std::optional<std::pair<std::size_t, ListRowControl>> control) {
    const auto before = focusedControl_ ? std::optional(focusedControl_->first) : std::nullopt;
    focusedControl_ = std::move(control);
    // The entry that loses the control and the one that gains it both change their texts; an entry
    // past the end is skipped.
    for (const auto entry : {before, focusedControl_ ? std::optional(focusedControl_->first) : std::nullopt}) {
        if (entry && int(*entry) < rowCount()) emit dataChanged(index(int(*entry)), index(int(*entry)));
    }
}

int SectionedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(layout_.entries().size());
}

QVariant SectionedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ListEntry& entry = layout_.entries()[std::size_t(index.row())];
    const ListSection& section = layout_.sections()[entry.section];
    const bool header = entry.kind == ListEntry::Kind::header;
    const bool control = focusedControl_ && focusedControl_->first == std::size_t(index.row());
    switch (role) {
    case Qt::AccessibleTextRole:
        if (control) return focusedControl_->second.name;
        return header ? painter_.headerText({section, entry.section, layout_.shownFolded(entry.section)})
                      : painter_.rowText({section, entry.section, entry.row});
    case Qt::DisplayRole:
        // Rows only, so that typing a row's first letters never lands on a header.
        if (header) return {};
        return painter_.rowText({section, entry.section, entry.row});
    case Qt::AccessibleDescriptionRole:
        if (control) return focusedControl_->second.hint;
        return header ? QVariant() : QVariant(painter_.rowHint({section, entry.section, entry.row}));
    case Qt::SizeHintRole:
        return QSize(0, layout_.height(std::size_t(index.row())));
    default:
        return {};
    }
}

Qt::ItemFlags SectionedListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    const ListEntry& entry = layout_.entries()[std::size_t(index.row())];
    // A header is enabled but not selectable, so a selection takes in rows alone.
    return entry.kind == ListEntry::Kind::header ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace zeltara

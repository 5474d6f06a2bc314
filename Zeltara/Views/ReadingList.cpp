/*
 * Answers the table's questions from Reading values through one span, rows_, whether the rows are
 * held or borrowed. Row numbers are not checked, so callers must stay below size().
 */
#include "Zeltara/Views/ReadingList.hpp"

#include <algorithm>

namespace zeltara {

// Relies on owned_ being declared before rows_: members are initialised in that order, so the span
// covers the filled vector.
ReadingList::ReadingList(std::vector<Reading> rows) : owned_(std::move(rows)), rows_(owned_) {}

ReadingList::ReadingList(std::span<const Reading> borrowed) : rows_(borrowed) {}

std::optional<double> ReadingList::number(std::size_t row, readings::Column column) const {
    const Reading& r = rows_[row];
    switch (column) {
        case readings::Column::value: return r.value;
        case readings::Column::low: return r.low;
        case readings::Column::high: return r.high;
        case readings::Column::count:
            return r.count ? std::optional<double>(static_cast<double>(*r.count)) : std::nullopt;
        case readings::Column::date:
        case readings::Column::context:
        case readings::Column::source: return std::nullopt;
    }
    return std::nullopt;
}

// Columns other than these two give an empty view.
std::string_view ReadingList::text(std::size_t row, readings::Column column) const {
    if (column == readings::Column::context) return rows_[row].context;
    if (column == readings::Column::source) return rows_[row].source;
    return {};
}

// Scans the rows at each call; an empty list gives false.
bool ReadingList::anyFlagged() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Reading& r) { return r.flag.has_value(); });
}

bool ReadingList::anyPaired() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Reading& r) { return r.secondary.has_value(); });
}

}  // namespace zeltara

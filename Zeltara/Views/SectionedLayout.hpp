#pragma once

// The rules of the sectioned list, without Qt, so that they are tested without pixels: which
// entries (headers and rows) are shown after folding, where each lies, which header stays
// pinned at the top for a scroll offset, which entry shows a row id, and where the keyboard
// goes from a row. A value: built again whenever the sections, the folding or the heights change.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Zeltara/Views/ListSection.hpp"

namespace zeltara {

struct ListEntry {
    enum class Kind { header, row };
    Kind kind = Kind::row;
    std::size_t section = 0;
    std::size_t row = 0;  // within the section; 0 for a header

    bool operator==(const ListEntry&) const = default;
};

class SectionedLayout final {
public:
    // The height of one row of a section, in pixels.
    using RowHeight = std::function<int(std::size_t section, std::size_t row)>;

    struct Pinned {
        std::size_t section;
        int y;  // the header's top in the viewport: 0, or less while the next header pushes it up
        bool operator==(const Pinned&) const = default;
    };

    SectionedLayout() = default;
    // A section without rows is left out, header and all. A section is shown folded when its
    // key is in `folded` and it is foldable; a folded section shows only its header.
    SectionedLayout(std::vector<ListSection> sections, const std::set<std::string>& folded, int headerHeight,
                    const RowHeight& rowHeight);

    const std::vector<ListSection>& sections() const { return sections_; }
    const std::vector<ListEntry>& entries() const { return entries_; }
    // Rows of every section, shown or folded away: none means the list is empty.
    std::size_t rowCount() const { return ids_.size(); }
    bool shownFolded(std::size_t section) const;

    int top(std::size_t entry) const { return tops_[entry]; }
    int height(std::size_t entry) const { return tops_[entry + 1] - tops_[entry]; }
    int totalHeight() const { return tops_.back(); }
    // Whether every entry has the same height (the view can then skip measuring).
    bool uniformHeights() const;

    // The entry covering a y position; the first entry above the top, none below the end.
    std::optional<std::size_t> entryAt(int y) const;
    // The entry of a section's header; none for a section that is not shown.
    std::optional<std::size_t> headerEntry(std::size_t section) const;
    std::optional<std::size_t> sectionOfKey(std::string_view key) const;
    // The section and row of an id, folded away or not.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view id) const;
    // The entry that shows a row id; none when it is unknown or folded away.
    std::optional<std::size_t> entryOf(std::string_view id) const;
    // The row id an entry shows; none for a header.
    std::optional<std::string> idOf(std::size_t entry) const;

    // Keyboard steps over rows only: from a row to the next (+1) or previous (-1) row,
    // skipping headers; at either end the row itself. With no row chosen, the first row
    // going down and the last going up. None when the list shows no row at all.
    std::optional<std::size_t> step(std::optional<std::size_t> from, int direction) const;
    std::optional<std::size_t> firstRow() const;
    std::optional<std::size_t> lastRow() const;
    // The row nearest an entry: the entry itself when it is a row, else the next row in
    // `direction`, else the next one the other way.
    std::optional<std::size_t> rowNear(std::size_t entry, int direction) const;

    // The header drawn at the top of the viewport for a scroll offset: the header of the
    // section the top line belongs to, pushed up by the next section's header as it arrives.
    std::optional<Pinned> pinned(int offset) const;

private:
    std::vector<ListSection> sections_;
    std::vector<bool> folded_;
    std::vector<ListEntry> entries_;
    std::vector<int> tops_{0};  // one more than entries: the last is the total height
    std::vector<std::optional<std::size_t>> headers_;
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> ids_;
};

}  // namespace zeltara

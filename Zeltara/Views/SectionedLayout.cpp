/*
 * Flattens sections into one vertical run of entries, each header followed by its rows, and works
 * out where each entry begins. The constructor does all the building and the other methods only
 * look things up, so a change of folding, rows or heights needs a new object. tops_ leads from a
 * pixel to an entry, headers_ from a section to its header's entry, and ids_ from a row's id to
 * its section and row, from which its entry number is calculated.
 */
#include "Zeltara/Views/SectionedLayout.hpp"

#include <algorithm>

namespace zeltara {

SectionedLayout::SectionedLayout(std::vector<ListSection> sections, const std::set<std::string>& folded,
                                 int headerHeight, const RowHeight& rowHeight)
    : sections_(std::move(sections)) {
    folded_.reserve(sections_.size());
    headers_.reserve(sections_.size());
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const ListSection& section = sections_[s];
        const bool shut = section.foldable && folded.contains(section.key);
        folded_.push_back(shut);
        // Rows of folded sections are entered too, so find() knows rows that aren't shown. When an
        // id occurs twice, its first place is kept.
        for (std::size_t r = 0; r < section.rowIds.size(); ++r) ids_.try_emplace(section.rowIds[r], s, r);
        if (section.rowIds.empty()) {
            // A section without rows gets no header, but still an empty slot, so that headers_ can
            // be indexed by section number.
            headers_.push_back(std::nullopt);
            continue;
        }
        headers_.push_back(entries_.size());
        entries_.push_back({ListEntry::Kind::header, s, 0});
        // tops_ stays one longer than entries_, ending with the bottom of the last entry: a header
        // of 20 and two rows of 30 give 0, 20, 50, 80. Negative heights count as zero, since the
        // binary search in entryAt needs tops that never fall.
        tops_.push_back(tops_.back() + std::max(0, headerHeight));
        if (shut) continue;
        for (std::size_t r = 0; r < section.rowIds.size(); ++r) {
            entries_.push_back({ListEntry::Kind::row, s, r});
            tops_.push_back(tops_.back() + std::max(0, rowHeight(s, r)));
        }
    }
}

bool SectionedLayout::shownFolded(std::size_t section) const { return section < folded_.size() && folded_[section]; }

bool SectionedLayout::uniformHeights() const {
    for (std::size_t e = 1; e < entries_.size(); ++e) {
        if (height(e) != height(0)) return false;
    }
    return true;
}

// With tops 0, 20, 50 and 80, y = 49 gives entry 1 and y = 50 gives entry 2. The last top is left
// out of the search because no entry begins there. Above the list the first entry is returned, at
// or below its end none.
std::optional<std::size_t> SectionedLayout::entryAt(int y) const {
    if (entries_.empty() || y >= totalHeight()) return std::nullopt;
    if (y < 0) return 0;
    // The last entry whose top is at or above y.
    const auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, y);
    return static_cast<std::size_t>(after - tops_.begin()) - 1;
}

std::optional<std::size_t> SectionedLayout::headerEntry(std::size_t section) const {
    return section < headers_.size() ? headers_[section] : std::nullopt;
}

std::optional<std::size_t> SectionedLayout::sectionOfKey(std::string_view key) const {
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        if (sections_[s].key == key) return s;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> SectionedLayout::find(std::string_view id) const {
    const auto it = ids_.find(std::string(id));
    if (it == ids_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::size_t> SectionedLayout::entryOf(std::string_view id) const {
    const auto place = find(id);
    if (!place || shownFolded(place->first)) return std::nullopt;
    // Rows follow their header without gaps: under a header at entry 4, row 2 is entry 7. The
    // header exists, because a section that holds an id isn't empty.
    return *headers_[place->first] + 1 + place->second;
}

std::optional<std::string> SectionedLayout::idOf(std::size_t entry) const {
    if (entry >= entries_.size() || entries_[entry].kind != ListEntry::Kind::row) return std::nullopt;
    return sections_[entries_[entry].section].rowIds[entries_[entry].row];
}

std::optional<std::size_t> SectionedLayout::firstRow() const {
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        if (entries_[e].kind == ListEntry::Kind::row) return e;
    }
    return std::nullopt;
}

std::optional<std::size_t> SectionedLayout::lastRow() const {
    for (std::size_t e = entries_.size(); e-- > 0;) {
        if (entries_[e].kind == ListEntry::Kind::row) return e;
    }
    return std::nullopt;
}

// Without a valid start, moving up begins at the last row and moving down at the first. There is
// no wrapping at the ends.
std::optional<std::size_t> SectionedLayout::step(std::optional<std::size_t> from, int direction) const {
    if (!from || *from >= entries_.size()) return direction < 0 ? lastRow() : firstRow();
    const auto count = static_cast<std::ptrdiff_t>(entries_.size());
    for (auto e = static_cast<std::ptrdiff_t>(*from) + (direction < 0 ? -1 : 1); e >= 0 && e < count;
         e += direction < 0 ? -1 : 1) {
        if (entries_[static_cast<std::size_t>(e)].kind == ListEntry::Kind::row) return static_cast<std::size_t>(e);
    }
    // No row lies ahead. A row stays where it is, while a header turns back: going up from the
    // header at entry 0 gives the first row below it.
    return entries_[*from].kind == ListEntry::Kind::row ? from : rowNear(*from, -direction);
}

// Searches the asked direction to its end before trying the other, so the result may be further
// away than a row on the other side. None when every section is folded.
std::optional<std::size_t> SectionedLayout::rowNear(std::size_t entry, int direction) const {
    if (entry >= entries_.size()) return std::nullopt;
    if (entries_[entry].kind == ListEntry::Kind::row) return entry;
    const auto count = static_cast<std::ptrdiff_t>(entries_.size());
    for (int way : {direction < 0 ? -1 : 1, direction < 0 ? 1 : -1}) {
        for (auto e = static_cast<std::ptrdiff_t>(entry) + way; e >= 0 && e < count; e += way) {
            if (entries_[static_cast<std::size_t>(e)].kind == ListEntry::Kind::row) return static_cast<std::size_t>(e);
        }
    }
    return std::nullopt;
}

// Finds the section at the top of the view and how far its header is pushed up by the next one.
// With headers 20 high and the next at 100, an offset of 80 gives y = 0 and an offset of 90 gives
// -10. Sections without a header are passed over, as they can't push.
std::optional<SectionedLayout::Pinned> SectionedLayout::pinned(int offset) const {
    const auto at = entryAt(std::max(0, offset));
    if (!at) return std::nullopt;
    const std::size_t section = entries_[*at].section;
    const int headerHeight = height(*headers_[section]);
    int y = 0;
    for (std::size_t next = section + 1; next < sections_.size(); ++next) {
        if (!headers_[next]) continue;
        y = std::min(0, top(*headers_[next]) - std::max(0, offset) - headerHeight);
        break;
    }
    return Pinned{section, y};
}

}  // namespace zeltara

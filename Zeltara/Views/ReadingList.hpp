#pragma once

#include <span>
#include <vector>

#include "Zeltara/Views/ReadingRows.hpp"

namespace zeltara {

// Rows already made, as a caller with a few hundred readings has them: held, or borrowed for
// the length of a call.
class ReadingList final : public ReadingRows {
public:
    explicit ReadingList(std::vector<Reading> rows);
    explicit ReadingList(std::span<const Reading> borrowed);
    // The borrowed view points into the held rows: never copied or moved.
    ReadingList(const ReadingList&) = delete;
    ReadingList& operator=(const ReadingList&) = delete;

    std::size_t size() const override { return rows_.size(); }
    Reading reading(std::size_t row) const override { return rows_[row]; }
    const Reading& at(std::size_t row) const { return rows_[row]; }
    std::int64_t id(std::size_t row) const override { return rows_[row].id; }
    zelt::Date date(std::size_t row) const override { return rows_[row].date; }
    std::optional<double> number(std::size_t row, readings::Column column) const override;
    std::string_view text(std::size_t row, readings::Column column) const override;
    bool anyFlagged() const override;
    bool anyPaired() const override;

private:
    std::vector<Reading> owned_;
    std::span<const Reading> rows_;
};

}  // namespace zeltara

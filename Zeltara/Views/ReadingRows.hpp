#pragma once

// The rows of a readings table as the table reads them: a source with hundreds of thousands of
// readings keeps them compact and formats a row only when it is shown or written out. Sorting
// reads keys alone. Immutable once built: a reader thread builds it and the GUI thread reads it
// through a shared pointer to const, with nothing changed afterwards.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Zeltara/Views/ReadingsCsv.hpp"

namespace zeltara {

class ReadingRows {
public:
    virtual ~ReadingRows() = default;

    virtual std::size_t size() const = 0;
    // The row with its texts, formatted now.
    virtual Reading reading(std::size_t row) const = 0;
    virtual std::int64_t id(std::size_t row) const = 0;
    virtual zelt::Date date(std::size_t row) const = 0;
    // The sort key of a number column (value, low, high, count); none when the row has none.
    virtual std::optional<double> number(std::size_t row, readings::Column column) const = 0;
    // The sort key of a text column (context, source), valid as long as the rows.
    virtual std::string_view text(std::size_t row, readings::Column column) const = 0;
    virtual bool anyFlagged() const = 0;
    // Whether some row holds a second value (blood pressure): the CSV then has two value columns.
    virtual bool anyPaired() const = 0;
};

}  // namespace zeltara

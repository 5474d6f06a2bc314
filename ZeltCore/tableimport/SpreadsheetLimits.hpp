#pragma once

// Bounds on what one spreadsheet file may make the reader hold. Files are untrusted: sizes
// they declare (a table of a billion rows, a cell at column XFD, a chunk that inflates to
// gigabytes) are checked against these before anything is allocated, and reaching one is
// reported as ReadError::unreadable naming the bound. A hand-kept log has thousands of rows,
// so the defaults are far above any real one.

#include <cstddef>
#include <cstdint>

namespace zelt::Spreadsheet {

struct Limits {
    std::uint64_t fileBytes = 128u << 20;      // a delimited-text file, read whole
    std::uint64_t partBytes = 128u << 20;      // one archive entry, and one decompressed document part
    std::uint64_t documentBytes = 512u << 20;  // all entries of one archive together, as extracted
    std::size_t rows = 200'000;                // rows of one table
    std::size_t columns = 1'000;               // cells of one row
    std::size_t cells = 4'000'000;             // cells of all tables of one file (each row counts one more)
    std::uint64_t textBytes = 128u << 20;      // the text of all text cells together (each cell has its copy)

    bool operator==(const Limits&) const = default;
};

// Counts what one read has built so far against its limits; not shared between threads.
class CellBudget final {
public:
    explicit CellBudget(const Limits& limits) : limits_(limits) {}

    const Limits& limits() const { return limits_; }
    // Each throws ReadError::unreadable when the bound is passed.
    void checkRows(std::uint64_t rows) const;
    void checkColumns(std::uint64_t columns) const;
    // Takes `cells` from what is left of the cell bound.
    void spend(std::uint64_t cells);
    // Takes `bytes` of cell text from what is left of the text bound.
    void spendText(std::uint64_t bytes);

private:
    Limits limits_;
    std::uint64_t spent_ = 0;
    std::uint64_t textSpent_ = 0;
};

// The texts of the bounds, for ReadError::unreadable.
[[noreturn]] void throwTooManyRows(std::uint64_t limit);
[[noreturn]] void throwTooManyColumns(std::uint64_t limit);
[[noreturn]] void throwTooManyCells(std::uint64_t limit);
[[noreturn]] void throwTooLarge(std::uint64_t limitBytes);
[[noreturn]] void throwTooMuchText(std::uint64_t limitBytes);

}  // namespace zelt::Spreadsheet

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZeltCore/store/SQLValue.hpp"

namespace zelt {

// One result row. The column index is built once per query and shared by its rows.
struct Row {
    using Index = std::unordered_map<std::string, std::size_t>;

    std::shared_ptr<const Index> index;
    std::vector<SQLValue> values;

    // The cell of the named column. A column the result does not have is a programming error
    // (a misspelled name would otherwise read as null): it fails an assertion in Debug builds
    // and reads as null otherwise.
    const SQLValue& operator[](std::string_view column) const;
    // Whether the result has the named column, for rows whose shape the caller does not know.
    bool has(std::string_view column) const;

    // Nothing for NULL or an absent column; conversions as the accessor table of the store says.
    std::optional<std::string> string(std::string_view column) const;
    std::optional<std::int64_t> integer(std::string_view column) const;
    std::optional<double> real(std::string_view column) const;

    bool operator==(const Row& other) const { return values == other.values; }
};

// The conversions of Row::string and Row::real for one cell.
std::optional<std::string> textOf(const SQLValue& cell);
std::optional<double> numberOf(const SQLValue& cell);

}  // namespace zelt

/*
 * Finds a row's cells by column name and converts them to the type the caller asks for, going by
 * the kind each cell holds. The typed accessors all read through operator[], so where assertions
 * are off an absent column ends as nothing, just like NULL. Text and real conversions are free
 * functions that also serve a lone cell; the integer one exists only as an accessor.
 */
#include "ZeltCore/store/Row.hpp"

#include <cassert>
#include <cmath>

#include "ZeltCore/util/Numbers.hpp"

namespace zelt {
namespace {

// Lives as long as the program, because operator[] returns a reference and a local null would
// dangle.
const SQLValue nullValue{};

// Truncates toward zero; a value that is not finite or does not fit gives nothing.
std::optional<std::int64_t> truncated(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double t = std::trunc(value);
    // 2^63 is exact as a double; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // The bounds differ because -2^63 itself fits in 64 bits and 2^63 does not; casting a value
    // outside them would be undefined behaviour.
    if (t >= limit || t < -limit) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace

const SQLValue& Row::operator[](std::string_view column) const {
    if (index) {
        const auto found = index->find(std::string(column));
        // A row with fewer values than the index has columns reads as null here, without the
        // assertion.
        if (found != index->end()) return found->second < values.size() ? values[found->second] : nullValue;
    }
    assert(!"Row: the result has no column of this name");
    return nullValue;
}

// Looks at the index alone, so it is true even where this row's cell is null.
bool Row::has(std::string_view column) const {
    return index && index->contains(std::string(column));
}

std::optional<std::string> Row::string(std::string_view column) const { return textOf((*this)[column]); }

std::optional<double> Row::real(std::string_view column) const { return numberOf((*this)[column]); }

std::optional<std::string> textOf(const SQLValue& cell) {
    switch (cell.kind()) {
        case SQLValue::Kind::integer: return numbers::integer(std::get<std::int64_t>(cell.value));
        case SQLValue::Kind::real: return numbers::shortest(std::get<double>(cell.value));
        case SQLValue::Kind::text: return std::get<std::string>(cell.value);
        case SQLValue::Kind::null: break;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Row::integer(std::string_view column) const {
    const SQLValue& cell = (*this)[column];
    switch (cell.kind()) {
        case SQLValue::Kind::integer: return std::get<std::int64_t>(cell.value);
        // 2.9 gives 2 and -2.9 gives -2, while 1e19 gives nothing.
        case SQLValue::Kind::real: return truncated(std::get<double>(cell.value));
        case SQLValue::Kind::text: return numbers::parseInteger(std::get<std::string>(cell.value));
        case SQLValue::Kind::null: break;
    }
    return std::nullopt;
}

std::optional<double> numberOf(const SQLValue& cell) {
    switch (cell.kind()) {
        // Past 2^53 this may round: 9007199254740993 becomes 9007199254740992.
        case SQLValue::Kind::integer: return static_cast<double>(std::get<std::int64_t>(cell.value));
        case SQLValue::Kind::real: return std::get<double>(cell.value);
        case SQLValue::Kind::text: return numbers::parseDouble(std::get<std::string>(cell.value));
        case SQLValue::Kind::null: break;
    }
    return std::nullopt;
}

}  // namespace zelt

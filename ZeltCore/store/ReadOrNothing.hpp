#pragma once

// Reads throw DatabaseError when a statement fails. A few loaders must still show what they
// can when one of their statements fails (a list stays empty, a count stays absent); they call
// that read through `readOrNothing`, so the rule is in one place and the failure is not lost:
// its message goes to `failures` for the caller to show or log.

#include <string_view>
#include <type_traits>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {

template <typename Read>
std::invoke_result_t<Read> readOrNothing(Read&& read, ReadFailures* failures) {
    try {
        return read();
    } catch (const DatabaseError& error) {
        if (failures) failures->emplace_back(error.what());
        return {};
    }
}

// The rows of one statement, or none when it fails.
inline std::vector<Row> readOrNothing(Database& db, std::string_view sql, const Database::Arguments& arguments,
                                      ReadFailures* failures) {
    return readOrNothing([&] { return db.query(sql, arguments); }, failures);
}

}  // namespace zelt

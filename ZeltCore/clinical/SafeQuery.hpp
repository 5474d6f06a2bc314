#pragma once

#include <string_view>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"

namespace zelt::Clinical::detail {

// The clinical lists, the data-quality review and the visit summary show what they can: a
// statement that cannot be prepared or stepped counts as no rows, on purpose, and its message
// goes to `failures` when the caller keeps them.
inline std::vector<Row> safeQuery(Database& db, std::string_view sql, const Database::Arguments& arguments = {},
                                  ReadFailures* failures = nullptr) {
    return readOrNothing([&] { return db.query(sql, arguments); }, failures);
}

}  // namespace zelt::Clinical::detail

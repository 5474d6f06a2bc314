#pragma once

#include <string_view>
#include <vector>

#include "ZeltCore/store/Database.hpp"

namespace zelt::Clinical::detail {

// The builders never fail: a statement that cannot be prepared or stepped counts as no rows.
inline std::vector<Row> safeQuery(Database& db, std::string_view sql, const Database::Arguments& arguments = {}) {
    try {
        return db.query(sql, arguments);
    } catch (const DatabaseError&) {
        return {};
    }
}

}  // namespace zelt::Clinical::detail

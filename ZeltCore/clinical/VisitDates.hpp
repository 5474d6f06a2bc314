#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::Clinical {

// Per document, the dated events that the extraction placed on page ranges.
struct VisitDates {
    struct Entry {
        std::int64_t start = 0;
        std::int64_t end = 0;  // never below start
        std::string date;

        bool operator==(const Entry&) const = default;
    };

    std::map<std::string, std::vector<Entry>> byDoc;

    // Never fails: a failing query gives no entries and adds its message to `failures` when given.
    static VisitDates load(Database& db, ReadFailures* failures = nullptr);

    // The date of the narrowest event covering the page.
    std::optional<std::string> date(const std::optional<std::string>& docID,
                                    const std::optional<std::int64_t>& page) const;

    bool operator==(const VisitDates&) const = default;
};

}  // namespace zelt::Clinical

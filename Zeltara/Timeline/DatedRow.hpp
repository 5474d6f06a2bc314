#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt {
struct Row;
}

namespace zeltara::timeline {

// One row of the timeline query: a dated thing a document, the imaging folder, the health
// import or the check-up schedule says. Absent columns stay absent.
struct DatedRow {
    std::optional<std::string> date;  // ISO, possibly partial: "2024-03-05", "2024-03", "2024"
    std::optional<std::string> kind;
    std::optional<std::string> title;
    std::optional<std::string> summary;
    std::optional<std::string> docId;
    std::optional<std::int64_t> page;
    std::optional<std::string> path;
    std::optional<std::string> docTitle;

    // The columns of the timeline query by name.
    static DatedRow from(const zelt::Row& row);

    const std::string& kindText() const;  // the empty text when absent
    const std::string& dateText() const;

    bool operator==(const DatedRow&) const = default;
};

}  // namespace zeltara::timeline

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zelt {
struct Row;
}

namespace zelt::Clinical {

// Where a clinical item was read: a document page.
struct Source {
    std::string title;
    std::optional<std::string> docID;
    std::optional<std::int64_t> page;
    std::optional<std::string> path;

    // From a row with the columns title, doc_id, page and path.
    static Source fromRow(const Row& row);

    bool operator==(const Source&) const = default;
};

}  // namespace zelt::Clinical

template <>
struct std::hash<zelt::Clinical::Source> {
    std::size_t operator()(const zelt::Clinical::Source& source) const noexcept;
};

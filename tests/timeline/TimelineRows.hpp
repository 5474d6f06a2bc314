#pragma once

#include <optional>
#include <string>

#include "Zeltara/Timeline/DatedRow.hpp"

namespace zeltara::timeline::test {

// A query row in one line: date, kind, title, then the document and page where it has them.
inline DatedRow dated(std::string date, std::string kind, std::optional<std::string> title,
                      std::optional<std::string> docId = std::nullopt, std::optional<std::int64_t> page = std::nullopt,
                      std::optional<std::string> docTitle = std::nullopt) {
    DatedRow row;
    row.date = std::move(date);
    row.kind = std::move(kind);
    row.title = std::move(title);
    row.docId = std::move(docId);
    row.page = page;
    row.docTitle = std::move(docTitle);
    return row;
}

}  // namespace zeltara::timeline::test

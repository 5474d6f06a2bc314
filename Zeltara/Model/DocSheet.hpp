#pragma once

#include <string>
#include <variant>
#include <vector>

namespace zeltara {

// The document sheet to present: rename one document, merge several, or review duplicates.
struct DocSheet {
    enum class Kind { rename, merge, duplicates };
    Kind kind = Kind::duplicates;
    std::vector<std::string> ids;

    static DocSheet rename(std::string id) { return {Kind::rename, {std::move(id)}}; }
    static DocSheet merge(std::vector<std::string> ids) { return {Kind::merge, std::move(ids)}; }
    static DocSheet duplicates() { return {}; }

    // Two sheets with the same id are the same sheet.
    std::string id() const;

    bool operator==(const DocSheet& other) const { return id() == other.id(); }
};

}  // namespace zeltara

#pragma once

// The "user" block of a record file: everything the user changed by hand.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelt {

struct UserEdits {
    std::optional<std::string> title;
    std::optional<std::string> date;          // as typed; partial dates stay as they are
    std::optional<std::string> documentType;  // document_type
    std::vector<std::string> tags;            // in the order they were added; always written
    std::optional<std::string> notes;
    std::optional<bool> ignored;              // set to true or removed, never written as false
    std::optional<std::string> duplicateOf;   // duplicate_of: id of the main document

    bool isIgnored() const { return ignored.value_or(false); }

    nlohmann::json toJSON() const;
    // Throws JSONDecodeError; read only as part of a RecordFile.
    static UserEdits decode(const nlohmann::json& value);

    bool operator==(const UserEdits&) const = default;
};

}  // namespace zelt

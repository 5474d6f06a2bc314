#pragma once

// The "user" block of a record file: everything the user changed by hand.

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/util/JSONFields.hpp"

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

    // Read and written only as part of a RecordFile.
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("title", &UserEdits::title),
            jsonField("date", &UserEdits::date),
            jsonField("document_type", &UserEdits::documentType),
            jsonField("tags", &UserEdits::tags),
            jsonField("notes", &UserEdits::notes),
            jsonField("ignored", &UserEdits::ignored),
            jsonField("duplicate_of", &UserEdits::duplicateOf),
        };
    }

    bool operator==(const UserEdits&) const = default;
};

}  // namespace zelt

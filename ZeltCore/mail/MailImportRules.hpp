#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ZeltCore/util/JSONFields.hpp"

namespace zelt::MailImport {

// The user's own rules of the mail import.
struct Rules {
    std::vector<std::string> excludeSubjects;  // texts whose presence in a subject leaves a message out
    std::vector<std::string> excludeSenders;   // sender addresses or domains to leave out
    std::vector<std::string> excludeWords;     // words whose presence leaves a message out
    std::vector<std::string> familyMembers;    // a message about one of them is about another person
    std::vector<std::string> ownerNames;       // the record owner's own names

    // The family member, as written in `familyMembers`, whom the text is about; nothing when
    // the text names none, names the owner, or either list is empty. Words are compared
    // after folding case and diacritics.
    std::optional<std::string> otherPerson(std::string_view text) const;

    // Stored under the property names (see State).
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("excludeSubjects", &Rules::excludeSubjects),
            jsonField("excludeSenders", &Rules::excludeSenders),
            jsonField("excludeWords", &Rules::excludeWords),
            jsonField("familyMembers", &Rules::familyMembers),
            jsonField("ownerNames", &Rules::ownerNames),
        };
    }

    bool operator==(const Rules&) const = default;
};

}  // namespace zelt::MailImport

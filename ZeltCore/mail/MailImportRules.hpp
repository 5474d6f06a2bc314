#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    bool operator==(const Rules&) const = default;
};

}  // namespace zelt::MailImport

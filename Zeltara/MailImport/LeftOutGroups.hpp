#pragma once

// The left-out messages of a scan, grouped by the reason they are left out, for the review
// section's disclosure.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/mail/MailImportMessage.hpp"

namespace zeltara::mailimport {

struct LeftOutGroup {
    std::string label;
    // In the order of the scan; pointers into the list the groups were made from.
    std::vector<const zelt::MailImport::Message*> messages;
};

// How many messages a group lists by name at most.
inline constexpr std::size_t leftOutRowsShown = 40;

// The group a reason belongs to: "Your rules", "May be about someone else", or the reason
// itself with its first character upper-cased.
std::string groupLabel(std::string_view reason);

// The groups of `leftOut`, the largest first; groups of equal size by label, so the list
// keeps its order from one scan to the next.
std::vector<LeftOutGroup> leftOutGroups(const std::vector<const zelt::MailImport::Message*>& leftOut);

// Whether a group lists its messages (the user's rules, someone else, bulk mail).
bool listsMessages(std::string_view label);
// The line a group that lists no messages shows under its label.
std::string unlistedNote(std::string_view label);
// The group's first line: its label and its size.
std::string groupHeader(const LeftOutGroup& group);
// The last line of a group with more messages than it lists, or "" when it lists them all.
std::string moreLine(const LeftOutGroup& group);

}  // namespace zeltara::mailimport

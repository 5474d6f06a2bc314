/*
 * Sorts left-out messages into groups by the text of their status and words the lines shown for
 * each group. groupLabel turns a reason into a label, and that label is then the key for the
 * grouping, for listsMessages and for unlistedNote, so a label changed in one place must be
 * changed in the others.
 */
#include "Zeltara/MailImport/LeftOutGroups.hpp"

#include <algorithm>
#include <map>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::mailimport {

std::string groupLabel(std::string_view reason) {
    if (reason.starts_with("your rule")) return "Your rules";
    if (reason.starts_with("may be about")) return "May be about someone else";
    return zelt::text::upperFirst(reason);
}

std::vector<LeftOutGroup> leftOutGroups(const std::vector<const zelt::MailImport::Message*>& leftOut) {
    std::vector<LeftOutGroup> groups;
    std::map<std::string, std::size_t> position;
    for (const zelt::MailImport::Message* message : leftOut) {
        const std::string label = groupLabel(message->status.text);
        // groups.size() is the index a new group is about to get; for a known label the stored
        // index stays.
        const auto [it, added] = position.try_emplace(label, groups.size());
        if (added) groups.push_back({label, {}});
        groups[it->second].messages.push_back(message);
    }
    // Sorting comes last because it moves the groups, after which the indexes in position no
    // longer fit.
    std::sort(groups.begin(), groups.end(), [](const LeftOutGroup& a, const LeftOutGroup& b) {
        if (a.messages.size() != b.messages.size()) return a.messages.size() > b.messages.size();
        return zelt::text::compareCodePoints(a.label, b.label) < 0;
    });
    return groups;
}

bool listsMessages(std::string_view label) {
    return label == "Your rules" || label == "May be about someone else" || label == "Newsletter or bulk mail";
}

std::string unlistedNote(std::string_view label) {
    return label.starts_with("Legal") ? "Never shown or imported." : "Not listed.";
}

std::string groupHeader(const LeftOutGroup& group) {
    return group.label + " \u2014 " + std::to_string(group.messages.size());
}

std::string moreLine(const LeftOutGroup& group) {
    // Also keeps the unsigned subtraction below from wrapping round for small groups.
    if (group.messages.size() <= leftOutRowsShown) return {};
    return "and " + std::to_string(group.messages.size() - leftOutRowsShown) + " more";
}

}  // namespace zeltara::mailimport

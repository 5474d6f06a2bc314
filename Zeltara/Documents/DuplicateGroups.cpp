/*
 * Hides groups already marked as skipped by matching each group's joined ids against the skipped
 * keys, and words a document's caption; it holds no state, so the caller keeps the skipped set.
 */
#include "Zeltara/Documents/DuplicateGroups.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara {

std::string DuplicateGroups::key(const Group& group) {
    // Order counts: ids "a", "b" give "ab", but "b", "a" give "ba", which a skipped "ab" does not
    // hide.
    std::string joined;
    for (const std::string& id : group) joined += id;
    return joined;
}

std::vector<DuplicateGroups::Group> DuplicateGroups::visible(const std::vector<Group>& groups,
                                                             const std::set<std::string>& skipped) {
    std::vector<Group> result;
    for (const Group& group : groups) {
        if (!skipped.contains(key(group))) result.push_back(group);
    }
    return result;
}

std::string DuplicateGroups::caption(const DocRow& row) {
    // A row without a page count is captioned as having 0.
    return row.filename + " \u00B7 " + zelt::text::counted(row.pageCount.value_or(0), "page");
}

}  // namespace zeltara

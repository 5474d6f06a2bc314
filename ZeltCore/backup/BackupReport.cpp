/*
 * Turns the counts and lists of a restore into one sentence. The restored and already-present
 * counts are stated even when zero, while clause() gives an empty string for an empty list, so
 * each clause brings its own leading comma.
 */
#include "ZeltCore/backup/BackupReport.hpp"

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Backup {

namespace {

// ", 2 kept as-is because they differ (a, b)": the first five names, made valid for showing.
template <class Item, class NameOf>
std::string clause(const std::vector<Item>& items, const std::string& said, NameOf nameOf) {
    if (items.empty()) return "";
    std::string text = ", " + numbers::integer(static_cast<std::int64_t>(items.size())) + " " + said + " (";
    const std::size_t shown = std::min<std::size_t>(items.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + text::toValidUTF8(nameOf(items[i]));
    // Seven items show five names and then the ellipsis, while the number in front still says 7.
    if (items.size() > shown) text += "…";
    return text + ")";
}

}  // namespace

std::string Report::description() const {
    std::string text = "Restored " + text::counted(restored, "file") + ", " + numbers::integer(skippedSame) +
                       " already present";
    const auto differ = static_cast<std::int64_t>(conflicts.size());
    text += clause(conflicts, "kept as-is because " + text::plural(differ, "it differs", "they differ"),
                   [](const std::string& path) { return path; });
    // Reasons stay out of this line; the slash tells a folder from a file, as in
    // NotRestored::description().
    text += clause(notRestored, "not restored", [](const NotRestored& missing) {
        return missing.path + (missing.isFolder ? "/" : "");
    });
    if (!databaseAction.empty()) text += ". Database: " + databaseAction;
    return text + ".";
}

}  // namespace zelt::Backup
